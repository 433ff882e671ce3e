/*
 * Counts bytes against a total and a per-address limit under one lock; a share sums up what it was
 * granted, and its destructor gives that sum back.
 */
#include "web/byte_budget.h"

namespace velmora::www {

bool CByteBudget::Take(const std::string& address, std::size_t bytes) {
    std::lock_guard lock(m_lock);
    const auto found = m_takenBy.find(address);
    const std::size_t byAddress = found == m_takenBy.end() ? 0 : found->second;
    // Compared by subtraction, since a sum could overflow: with a limit of 100 and 90 taken, 10
    // more fit and 11 do not.
    if (bytes > m_limit - m_taken || bytes > m_perAddressLimit - byAddress) return false;
    // Keeps addresses that hold nothing out of the map.
    if (bytes == 0) return true;
    m_taken += bytes;
    m_takenBy[address] = byAddress + bytes;
    return true;
}

void CByteBudget::Give(const std::string& address, std::size_t bytes) {
    if (bytes == 0) return;
    std::lock_guard lock(m_lock);
    m_taken -= bytes;
    const auto found = m_takenBy.find(address);
    if (found == m_takenBy.end()) return;
    found->second -= bytes;
    if (found->second == 0) m_takenBy.erase(found);
}

std::size_t CByteBudget::Addresses() const {
    std::lock_guard lock(m_lock);
    return m_takenBy.size();
}

bool CByteShare::Grow(std::size_t bytes) {
    if (!m_budget.Take(m_address, bytes)) return false;
    m_bytes += bytes;
    return true;
}

}  // namespace velmora::www
