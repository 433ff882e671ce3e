#pragma once
// The log lines for connections closed to make room: one per client address
// at most once a pause, with the count closed since that address's last line
// and the address that held the most connections.
// Counts held back are told once the pause has passed; an address is forgotten
// a pause after its last line when nothing more was closed.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace slavekit {

class CEvictionLog {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::minutes kReportPause{1};
    // Addresses counted one by one; closings from further addresses share one count.
    static constexpr size_t kMaxAddresses = 1024;

    // limits: the text that says why, such as "256 served, 128 per address".
    explicit CEvictionLog(std::string limits, Clock clock = &std::chrono::steady_clock::now)
        : m_limits(std::move(limits)), m_clock(std::move(clock)) {}

    // Counts one connection of the address (IPv4, host order) closed while
    // busiest held the most connections; its line when one is due now.
    std::vector<std::string> Closed(uint32_t address, uint32_t busiest);
    // The lines of counts held back whose pause has passed (a look at every address).
    std::vector<std::string> Due();
    // Every count not told yet, whatever the time; forgets every address.
    std::vector<std::string> Flush();
    bool Empty() const { return m_addresses.empty(); }
    size_t AddressCount() const { return m_addresses.size(); }

private:
    struct Record {
        size_t untold = 0;
        std::optional<std::chrono::steady_clock::time_point> lastTold;
        uint32_t busiest = 0;  // at the latest closing
    };
    // The shared record of addresses past the table's room.
    static constexpr uint32_t kOtherAddresses = 0;

    std::string Line(uint32_t address, const Record& record) const;

    const std::string m_limits;
    const Clock m_clock;
    std::unordered_map<uint32_t, Record> m_addresses;
};

}  // namespace slavekit
