/*
 * Counts connections per client address in one hash map, with removal of an unknown address
 * ignored.
 */
#include "address_shares.h"

namespace slavekit {

void CAddressShares::Remove(uint32_t address) {
    const auto found = m_counts.find(address);
    if (found == m_counts.end()) return;
    // Erasing at zero keeps a stored count from wrapping below 0 at a later removal.
    if (--found->second == 0) m_counts.erase(found);
}

size_t CAddressShares::CountOf(uint32_t address) const {
    const auto found = m_counts.find(address);
    return found == m_counts.end() ? 0 : found->second;
}

std::optional<uint32_t> CAddressShares::Busiest() const {
    std::optional<uint32_t> busiest;
    size_t most = 0;
    for (const auto& [address, count] : m_counts) {
        // Strictly greater: on a tie the first address in map order wins.
        if (count > most) {
            most = count;
            busiest = address;
        }
    }
    return busiest;
}

}  // namespace slavekit
