/*
 * Keeps a flag under a mutex for threads to wait on; a successful wait clears it again unless the
 * event is a manual-reset one, which stays set until Reset.
 */
#include "common/event.h"

namespace velmora {

void CEvent::Set() {
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    if (m_manualReset) m_cv.notify_all(); else m_cv.notify_one();
}

void CEvent::Reset() {
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

bool CEvent::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    if (!m_cv.wait_for(lock, timeout, [this] { return m_signalled; })) return false;
    if (!m_manualReset) m_signalled = false;
    return true;
}

void CEvent::Wait() {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_signalled; });
    if (!m_manualReset) m_signalled = false;
}

}  // namespace velmora
