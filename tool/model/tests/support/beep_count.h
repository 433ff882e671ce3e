#pragma once
// Counts the system beeps while a test runs.
#include <atomic>

#include "log/system_beep.h"

namespace velmora::tool::testing {

class BeepCount {
public:
    BeepCount() { SetBeepHandler([this] { ++m_count; }); }
    ~BeepCount() { SetBeepHandler({}); }
    BeepCount(const BeepCount&) = delete;
    BeepCount& operator=(const BeepCount&) = delete;

    int Count() const { return m_count.load(); }

private:
    std::atomic<int> m_count{0};
};

}  // namespace velmora::tool::testing
