/*
 * Checks the condition before the clock, so one that already holds succeeds even with a zero
 * limit, and sleeps between checks.
 */
#include "support/wait_until.h"

#include <thread>

namespace velmora::testing {

bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace velmora::testing
