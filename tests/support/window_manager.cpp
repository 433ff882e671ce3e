/*
 * Starts openbox as a child process and polls the X display until a window manager has announced
 * itself on the root window. Each poll opens and closes a display connection of its own. The
 * constructor gives up after about ten seconds, and the destructor ends the child.
 */
#include "support/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace velmora::testing {
namespace {

// The display's root names a window manager (EWMH supporting-WM check).
bool ManagerPresent() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Success is also the answer for a property that is not set, so one returned item is required
    // as well.
    const bool present = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                            &format, &count, &after, &data) == Success &&
                         count == 1;
    if (data) XFree(data);
    XCloseDisplay(display);
    return present;
}

}  // namespace

CWindowManager::CWindowManager() {
    char program[] = "openbox";
    char* argv[] = {program, nullptr};
    if (posix_spawnp(&m_pid, program, nullptr, nullptr, argv, environ) != 0) {
        // Stops the destructor from signalling anything.
        m_pid = -1;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(m_running = ManagerPresent()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

CWindowManager::~CWindowManager() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    // Collects the exit status, so no zombie remains.
    waitpid(m_pid, nullptr, 0);
}

}  // namespace velmora::testing
