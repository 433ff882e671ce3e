/*
 * Counts open connections per address under one lock and keeps an entry only while its count is
 * above zero, so the map's size is the number of connected addresses.
 */
#include "web/address_workers.h"

namespace velmora::www {

bool CAddressWorkers::Open(const std::string& address) {
    std::lock_guard lock(m_lock);
    const auto found = m_open.find(address);
    if (found == m_open.end()) {
        // A new address has no count to compare, so a share of zero is tested here.
        if (m_perAddress == 0) return false;
        m_open.emplace(address, 1);
        return true;
    }
    if (found->second >= m_perAddress) return false;
    ++found->second;
    return true;
}

void CAddressWorkers::Close(const std::string& address) {
    std::lock_guard lock(m_lock);
    const auto found = m_open.find(address);
    if (found == m_open.end()) return;
    if (--found->second == 0) m_open.erase(found);
}

std::size_t CAddressWorkers::Addresses() const {
    std::lock_guard lock(m_lock);
    return m_open.size();
}

}  // namespace velmora::www
