/*
 * Finds the moment a process first shows a window with a wanted title, by following the X server's
 * events on the root window. The constructor subscribes, and from then on events queue up on the
 * connection until WaitForShown reads them, so the object has to exist before the program is
 * started. The set of mapped windows carries over from one wait to the next. Without a display,
 * waiting gives nothing at once.
 */
#include "window_watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>

using velmora::bench::Clock;

CWindowWatch::CWindowWatch() {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) return;
    m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    m_netName = XInternAtom(m_display, "_NET_WM_NAME", False);
    m_netPid = XInternAtom(m_display, "_NET_WM_PID", False);
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    // Makes sure the server has handled the subscription before the constructor returns, so a
    // window created right afterwards is reported. False keeps events already queued.
    XSync(m_display, False);
}

CWindowWatch::~CWindowWatch() {
    if (m_display) XCloseDisplay(m_display);
}

std::string CWindowWatch::Title(unsigned long window) const {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts 32-bit units, so up to 4096 bytes of title are read. Windows without this
    // property fall through to the older WM_NAME below.
    if (XGetWindowProperty(m_display, window, m_netName, 0, 1024, False, m_utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(m_display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

long CWindowWatch::Pid(unsigned long window) const {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(m_display, window, m_netPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Xlib hands out 32-bit property items as an array of long, even where long has 64 bits,
        // hence the cast.
        if (count == 1 && format == 32) pid = *reinterpret_cast<const long*>(data);
        XFree(data);
    }
    return pid;
}

std::optional<Clock::time_point> CWindowWatch::WaitForShown(int pid,
                                                            const std::function<bool(const std::string&)>& wanted,
                                                            Clock::time_point deadline) {
    if (!m_display) return std::nullopt;
    // Errors of windows that went away meanwhile are no failure here.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // The pid is compared first, so titles of other processes' windows are not fetched.
    const auto passes = [&](unsigned long window) { return Pid(window) == pid && wanted(Title(window)); };
    // The events of these windows were used up by an earlier call. The time returned is that of
    // this check, not of their mapping.
    for (const unsigned long window : m_mapped) {
        if (passes(window)) return Clock::now();
    }
    while (Clock::now() < deadline) {
        if (XPending(m_display) == 0) {
            pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // The remaining time is cut to whole milliseconds: 0.4 ms left would give 0 and a busy
            // loop, and a negative value would make poll wait without limit.
            poll(&connection, 1, static_cast<int>(std::max<long long>(1, left.count())));
            continue;
        }
        XEvent event;
        XNextEvent(m_display, &event);
        // Taken before the property requests, so their round trips don't add to the time.
        const Clock::time_point seen = Clock::now();
        unsigned long window = 0;
        if (event.type == CreateNotify) {
            // Title changes of the new window from now on.
            XSelectInput(m_display, event.xcreatewindow.window, PropertyChangeMask);
        } else if (event.type == MapNotify) {
            window = event.xmap.window;
            m_mapped.insert(window);
        } else if (event.type == UnmapNotify || event.type == DestroyNotify) {
            m_mapped.erase(event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window);
        } else if (event.type == PropertyNotify && m_mapped.count(event.xproperty.window) != 0 &&
                   (event.xproperty.atom == m_netName || event.xproperty.atom == XA_WM_NAME)) {
            window = event.xproperty.window;
        }
        if (window != 0 && passes(window)) return seen;
    }
    return std::nullopt;
}
