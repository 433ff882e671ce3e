#pragma once
// Polling with a deadline, for tests that wait on another process or thread.
#include <chrono>
#include <functional>

namespace velmora::testing {

// Polls the condition every 20 ms until it holds or the limit passes.
bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit);

}  // namespace velmora::testing
