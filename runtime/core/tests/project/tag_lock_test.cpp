// The tag lock under contention: every increment made under it survives, and
// a waiter sleeps until the holder lets go.
#include "project/tag_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {
namespace {

TEST(TagLock, ManyThreadsManyCyclesLoseNothing) {
    constexpr int kThreads = 8;
    constexpr int kCycles = 50000;
    CTagLock lock;
    long long counter = 0;  // guarded by the lock only
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kCycles; ++i) {
                std::lock_guard guard(lock);
                ++counter;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, static_cast<long long>(kThreads) * kCycles);
}

TEST(TagLock, WaiterGetsTheLockOnceItIsReleased) {
    CTagLock lock;
    std::atomic<bool> entered{false};
    lock.lock();
    std::thread waiter([&] {
        std::lock_guard guard(lock);
        entered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    lock.unlock();
    waiter.join();
    EXPECT_TRUE(entered.load());
}

}  // namespace
}  // namespace velmora
