#pragma once
// A tag's own lock in four bytes: one per tag adds up at 100,000 tags. Waiters
// sleep on the word (a futex underneath), so a held lock costs no spinning.
#include <atomic>
#include <cstdint>

namespace velmora {

class CTagLock {
public:
    CTagLock() = default;
    CTagLock(const CTagLock&) = delete;
    CTagLock& operator=(const CTagLock&) = delete;

    void lock() {
        uint32_t expected = kFree;
        if (m_state.compare_exchange_strong(expected, kLocked, std::memory_order_acquire)) return;
        // Contended: mark that someone waits, then sleep until the word changes.
        while (m_state.exchange(kContended, std::memory_order_acquire) != kFree) m_state.wait(kContended);
    }

    void unlock() {
        if (m_state.exchange(kFree, std::memory_order_release) == kContended) m_state.notify_one();
    }

private:
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kLocked = 1;
    static constexpr uint32_t kContended = 2;

    std::atomic<uint32_t> m_state{kFree};
};

}  // namespace velmora
