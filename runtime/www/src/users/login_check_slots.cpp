#include "users/login_check_slots.h"

#include <algorithm>
#include <thread>

namespace velmora::www {

CLoginCheckSlots::CLoginCheckSlots(std::size_t slots) : m_slots(std::max<std::size_t>(1, slots)) {}

bool CLoginCheckSlots::Enter(const std::string& address) {
    std::unique_lock lock(m_mutex);
    if (!m_freed.wait_for(lock, kLongestWait, [&] { return m_busy.size() < m_slots && m_busy.count(address) == 0; })) {
        return false;
    }
    m_busy.insert(address);
    return true;
}

void CLoginCheckSlots::Leave(const std::string& address) {
    {
        std::lock_guard lock(m_mutex);
        m_busy.erase(address);
    }
    m_freed.notify_all();
}

std::size_t CLoginCheckSlots::DefaultSlots() { return std::max(2u, std::thread::hardware_concurrency() / 2); }

}  // namespace velmora::www
