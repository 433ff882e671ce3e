#pragma once
// wxWidgets inside a GoogleTest program (run under xvfb-run): the application
// object is set up once before the first test; tests pump its events while they
// wait. Link velmora_gui_test_support.
#include <chrono>
#include <functional>
#include <string>

class wxWindow;

namespace velmora::testing {

// Processes events (timers, posted calls, paints) until the condition holds or
// the limit passes; answers the condition.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
// Processes events for a while.
void PumpFor(std::chrono::milliseconds duration);
// Saves what the screen shows of the window as <name>.png in the build's
// screenshot folder, for people to look at; never part of an assertion. GTK 3's
// screen DC keeps its first capture, so take one per test (CTest runs each test
// in a process of its own).
void SaveScreenshot(wxWindow& window, const std::string& name);

}  // namespace velmora::testing
