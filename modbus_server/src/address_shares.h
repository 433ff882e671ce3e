#pragma once
// How many connections each client address holds. An address is forgotten as
// soon as it holds none, so the table never outgrows the connections served.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace slavekit {

class CAddressShares {
public:
    void Add(uint32_t address) { ++m_counts[address]; }
    void Remove(uint32_t address);
    size_t CountOf(uint32_t address) const;
    // The address that holds the most connections; none when no address holds one.
    std::optional<uint32_t> Busiest() const;
    size_t AddressCount() const { return m_counts.size(); }

private:
    std::unordered_map<uint32_t, size_t> m_counts;
};

}  // namespace slavekit
