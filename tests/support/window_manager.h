#pragma once
// A window manager (openbox) on the test's X display for as long as the
// object lives, so windows get their frames, placement and close boxes as on a
// desktop. Link velmora_gui_test_support.
#include <sys/types.h>

namespace velmora::testing {

class CWindowManager {
public:
    // Starts openbox and waits until it manages the display; Running() tells
    // whether it does.
    CWindowManager();
    ~CWindowManager();
    CWindowManager(const CWindowManager&) = delete;
    CWindowManager& operator=(const CWindowManager&) = delete;

    bool Running() const { return m_running; }

private:
    pid_t m_pid = -1;
    bool m_running = false;
};

}  // namespace velmora::testing
