#pragma once
// The shown windows draw themselves while other work goes on (the project
// read at start): only drawing, layout and focus events are handled. Input
// waits in the toolkit's queue for later; idle work, timers, commands and
// closing are not handled meanwhile, so nothing looks at the document.
#include <chrono>
#include <functional>

namespace velmora::tool {

// Runs until `waitForDone`, given the time it may wait, answers true.
void DrawUntilDone(const std::function<bool(std::chrono::milliseconds)>& waitForDone);

}  // namespace velmora::tool
