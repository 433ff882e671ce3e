#pragma once
// The runtime's log entry point, callable from any thread. Lines go to whatever
// shell registered a sink (the window, or stdout when headless); without one they
// are dropped.
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

enum LogLevel : int { kLogInfo = 0, kLogError = 1 };

using RunLogSink = std::function<void(int level, const std::string& text)>;

void SetRunLogSink(RunLogSink sink);
void LogRunEvent(int level, std::string_view text);

}  // namespace velmora
