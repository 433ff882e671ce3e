#pragma once
// A worker thread that a stop wakes and joins: the stop flag is set, every
// wait made through the stop signal returns at once, extra wake hooks run
// (shutting down a socket, say), then the thread is joined. Nothing is killed
// or detached.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

class CStopSignal {
public:
    bool IsStopping() const { return m_stopping.load(std::memory_order_acquire); }
    // Sleeps up to the time-out; false when a stop came (now or before).
    bool WaitFor(std::chrono::milliseconds timeout);
    // Waits until the predicate holds or a stop comes; false on stop or time-out.
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   std::chrono::milliseconds timeout, const std::function<bool()>& ready);
    void RequestStop();
    void Reset();
    // Wakes WaitFor without stopping (a new job arrived, say).
    void Notify();

private:
    struct Waiter {
        std::mutex* mutex;
        std::condition_variable* cv;
    };
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_notified = false;
    std::vector<Waiter> m_waiters;  // outside condition variables being waited on
};

class CStoppableThread {
public:
    using Body = std::function<void(CStopSignal&)>;
    using WakeHook = std::function<void()>;

    CStoppableThread() = default;
    ~CStoppableThread() { Stop(); }
    CStoppableThread(const CStoppableThread&) = delete;
    CStoppableThread& operator=(const CStoppableThread&) = delete;

    // False when already running.
    bool Start(Body body, WakeHook onStop = {});
    // Sets the flag, wakes every wait, runs the wake hook and joins. Safe to call
    // twice; never called from the thread itself.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }
    CStopSignal& Signal() { return m_signal; }

private:
    CStopSignal m_signal;
    WakeHook m_onStop;
    std::thread m_thread;
};

}  // namespace velmora
