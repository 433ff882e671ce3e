/*
 * Books bytes against one shared limit under a lock; a share grows only after the budget has
 * agreed.
 */
#include "web/body_budget.h"

namespace velmora::www {

bool CBodyBudget::Take(std::size_t bytes) {
    std::lock_guard lock(m_lock);
    // Subtracting avoids the overflow that m_taken + bytes could have.
    if (bytes > m_limit - m_taken) return false;
    m_taken += bytes;
    return true;
}

void CBodyBudget::Give(std::size_t bytes) {
    std::lock_guard lock(m_lock);
    m_taken -= bytes;
}

bool CBodyShare::Grow(std::size_t bytes) {
    if (!m_budget.Take(bytes)) return false;
    m_bytes += bytes;
    return true;
}

}  // namespace velmora::www
