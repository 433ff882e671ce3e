/*
 * Runs a body on a thread that can be asked to stop and is woken from its waits when that happens.
 * The body receives the signal and waits through it; Stop raises the flag, wakes the waiters,
 * calls the hook and joins.
 */
#include "common/stoppable_thread.h"

#include <algorithm>

namespace velmora {

bool CStopSignal::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // m_notified remembers a Notify that came before the wait; several of them merge into one
    // wake-up. A timeout also returns true, and only a stop returns false.
    m_cv.wait_for(lock, timeout, [this] { return IsStopping() || m_notified; });
    m_notified = false;
    return !IsStopping();
}

bool CStopSignal::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                            std::chrono::milliseconds timeout, const std::function<bool()>& ready) {
    {
        std::lock_guard guard(m_mutex);
        // Registered before the wait so that RequestStop can find it; a stop raised earlier is
        // seen by the first predicate check. The caller must already hold lock.
        m_waiters.push_back({lock.mutex(), &cv});
    }
    const bool done = cv.wait_for(lock, timeout, [&] { return IsStopping() || ready(); });
    {
        std::lock_guard guard(m_mutex);
        auto it = std::find_if(m_waiters.begin(), m_waiters.end(), [&](const Waiter& w) { return w.cv == &cv; });
        if (it != m_waiters.end()) m_waiters.erase(it);
    }
    return done && !IsStopping();
}

void CStopSignal::RequestStop() {
    std::vector<Waiter> waiters;
    {
        std::lock_guard guard(m_mutex);
        m_stopping.store(true, std::memory_order_release);
        // The list is copied so that m_mutex is free before the waiters' mutexes are taken.
        // WaitUntil locks in the opposite order, and holding both here could deadlock.
        waiters = m_waiters;
    }
    m_cv.notify_all();
    // Taking each waiter's mutex orders the flag before its next predicate check.
    for (const Waiter& w : waiters) {
        { std::lock_guard guard(*w.mutex); }
        w.cv->notify_all();
    }
}

void CStopSignal::Reset() {
    std::lock_guard guard(m_mutex);
    m_stopping.store(false, std::memory_order_release);
    m_notified = false;
}

void CStopSignal::Notify() {
    {
        std::lock_guard guard(m_mutex);
        m_notified = true;
    }
    m_cv.notify_all();
}

bool CStoppableThread::Start(Body body, WakeHook onStop) {
    // A thread whose body has returned is still joinable, so Stop must come before another Start.
    if (m_thread.joinable()) return false;
    // Must precede the new thread, or a stop left from the last run would end it at once.
    m_signal.Reset();
    m_onStop = std::move(onStop);
    m_thread = std::thread([this, body = std::move(body)] { body(m_signal); });
    return true;
}

void CStoppableThread::Stop() {
    if (!m_thread.joinable()) return;
    m_signal.RequestStop();
    // Called after the flag is set, so a body woken by the hook already sees the stop.
    if (m_onStop) m_onStop();
    m_thread.join();
}

}  // namespace velmora
