#include "binding/callback_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace velmora {
namespace {

TEST(CallbackGate, WaitsForAThreadInside) {
    CCallbackGate gate;
    std::atomic<bool> entered{false};
    std::atomic<bool> leaving{false};
    std::thread inside([&] {
        CCallbackGate::CPass pass(gate);
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        leaving = true;
    });
    while (!entered) std::this_thread::yield();
    gate.WaitForPassing();
    EXPECT_TRUE(leaving);
    inside.join();
    gate.WaitForPassing();  // nobody inside: returns at once
}

// Threads pass the gate and use the target they find, as the server callbacks
// do; once the target is switched and the wait returns, none still uses the
// old one.
TEST(CallbackGate, NoThreadUsesTheOldTargetOnceTheWaitReturns) {
    struct Target {
        std::atomic<bool> retired{false};
    };
    CCallbackGate gate;
    Target targets[2];
    std::atomic<Target*> current{&targets[0]};
    std::atomic<bool> stop{false};
    std::atomic<int> retiredUses{0};
    std::vector<std::thread> passing;
    for (int t = 0; t < 4; ++t) {
        passing.emplace_back([&] {
            while (!stop) {
                CCallbackGate::CPass pass(gate);
                if (current.load()->retired) ++retiredUses;
            }
        });
    }
    for (int round = 0; round < 500; ++round) {
        Target* old = current.load();
        Target* next = old == &targets[0] ? &targets[1] : &targets[0];
        next->retired = false;
        current.store(next);
        gate.WaitForPassing();
        old->retired = true;
    }
    stop = true;
    for (auto& thread : passing) thread.join();
    EXPECT_EQ(retiredUses, 0);
}

}  // namespace
}  // namespace velmora
