#pragma once
// The system beep that failed checks sound. The program sets what sounds it;
// without a handler nothing sounds.
#include <functional>

namespace velmora::tool {

// Replaces the handler; an empty one detaches it.
void SetBeepHandler(std::function<void()> handler);

void SystemBeep();

}  // namespace velmora::tool
