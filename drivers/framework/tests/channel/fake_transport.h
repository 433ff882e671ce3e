/*
 * One mutex and one condition variable tie the thread inside Transact to whichever thread calls
 * Release or Interrupt. The counts live in a Counters object that the test owns, so they can be
 * read while the channel runs. An interrupt lasts: until Resume, EnsureOpen gives false and a held
 * transaction returns without waiting.
 */
#pragma once
// A transport without a peer: every transaction times out, at once or, while
// held, only when interrupted. It counts what the channel asks of it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "framework/transport.h"

namespace velmora::drivers::test {

class CFakeTransport : public ITransport {
public:
    // The transport keeps a reference to this, so it must outlive the transport.
    struct Counters {
        std::atomic<int> transactions{0};
        std::atomic<int> interrupts{0};
        std::atomic<int> resumes{0};
        std::atomic<int> closes{0};

        void Started() {
            std::lock_guard lock(mutex);
            // Counted under the lock together with its time, so a caller that has seen n
            // transactions gets at least n times from Starts.
            ++transactions;
            starts.push_back(std::chrono::steady_clock::now());
        }
        std::vector<std::chrono::steady_clock::time_point> Starts() {
            std::lock_guard lock(mutex);
            return starts;
        }

    private:
        std::mutex mutex;
        std::vector<std::chrono::steady_clock::time_point> starts;
    };

    explicit CFakeTransport(Counters& counters) : m_counters(counters) {}

    // While held, a transaction waits until Interrupt.
    void Hold() { m_held = true; }
    void Release() {
        {
            // Although the flag is atomic, it changes under the mutex: otherwise the waiter could
            // test it, miss the notification and then sleep on.
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_wake.notify_all();
    }

    TransportKind Kind() const override { return TransportKind::kTcp; }
    bool EnsureOpen() override { return !m_interrupted; }
    FrameStatus Transact(std::span<const uint8_t>, const IFraming&, CFrameBuffer& reply) override {
        // Counted before the wait, so a test can tell that a held transaction has begun.
        m_counters.Started();
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return !m_held || m_interrupted; });
        reply.SetStatus(FrameStatus::kTimedOut);
        return FrameStatus::kTimedOut;
    }
    std::string OpenError() const override { return {}; }
    std::optional<std::chrono::milliseconds> DiscardLateReply() override { return std::nullopt; }
    void Close() override { ++m_counters.closes; }
    void Interrupt() override {
        ++m_counters.interrupts;
        {
            std::lock_guard lock(m_mutex);
            m_interrupted = true;
        }
        m_wake.notify_all();
    }
    void Resume() override {
        ++m_counters.resumes;
        std::lock_guard lock(m_mutex);
        m_interrupted = false;
    }

private:
    Counters& m_counters;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_interrupted{false};
};

}  // namespace velmora::drivers::test
