#include "users/login_check_slots.h"

#include <algorithm>
#include <thread>

namespace velmora::www {

CLoginCheckSlots::CLoginCheckSlots(std::size_t slots) : m_slots(std::max<std::size_t>(1, slots)) {}

bool CLoginCheckSlots::MayEnter(const Turn& turn, const std::string& address) const {
    if (m_busy.size() >= m_slots || m_busy.count(address) != 0) return false;
    // A check before it in turn whose address is free goes first.
    for (auto it = m_waiting.begin(); it != m_waiting.end() && it->first < turn; ++it) {
        if (m_busy.count(it->second) == 0) return false;
    }
    return true;
}

bool CLoginCheckSlots::Enter(const std::string& address, int rank) {
    std::unique_lock lock(m_mutex);
    const Turn turn{rank, m_arrivals++};
    m_waiting.emplace(turn, address);
    const bool entered = m_changed.wait_for(lock, kLongestWait, [&] { return MayEnter(turn, address); });
    m_waiting.erase(turn);
    if (entered) m_busy.insert(address);
    // Checks after it in turn may go now: into another free slot, or in its place.
    m_changed.notify_all();
    return entered;
}

std::size_t CLoginCheckSlots::WaitingCount() {
    std::lock_guard lock(m_mutex);
    return m_waiting.size();
}

void CLoginCheckSlots::Leave(const std::string& address) {
    {
        std::lock_guard lock(m_mutex);
        m_busy.erase(address);
    }
    m_changed.notify_all();
}

std::size_t CLoginCheckSlots::DefaultSlots() { return std::max(2u, std::thread::hardware_concurrency() / 2); }

}  // namespace velmora::www
