/*
 * One thread scans the registered watches under a single mutex, shuts down the reading side of the
 * sockets whose deadline has passed, and sleeps until the nearest deadline left. A watch enters
 * the set on construction and leaves it on destruction, so it must not outlive the CBodyDeadlines
 * it refers to.
 */
#include "web/body_deadlines.h"

#include <sys/socket.h>

#include <algorithm>

#include "web/connection_socket.h"

namespace velmora::www {
namespace {

constexpr std::chrono::milliseconds kIdleWait{1000};

}  // namespace

CBodyDeadlines::CBodyDeadlines() {
    m_thread.Start([this](CStopSignal& stop) { Loop(stop); });
}

CBodyDeadlines::~CBodyDeadlines() { m_thread.Stop(); }

CBodyDeadlines::CWatch::CWatch(CBodyDeadlines& deadlines, TimePoint deadline, Connection connection)
    : m_deadlines(deadlines), m_deadline(deadline), m_connection(std::move(connection)) {
    {
        std::lock_guard lock(m_deadlines.m_mutex);
        m_deadlines.m_watches.insert(this);
        m_deadlines.m_added = true;
    }
    m_deadlines.m_changed.notify_all();
}

CBodyDeadlines::CWatch::~CWatch() {
    // Waits out a scan in progress, so the loop cannot touch a watch that is half destroyed.
    std::lock_guard lock(m_deadlines.m_mutex);
    m_deadlines.m_watches.erase(this);
}

bool CBodyDeadlines::CWatch::Ended() const {
    std::lock_guard lock(m_deadlines.m_mutex);
    return m_ended;
}

// The socket is looked up and shut down under the lock: its watch, and so the
// connection, lives until the lock is given back.
void CBodyDeadlines::Loop(CStopSignal& stop) {
    std::unique_lock lock(m_mutex);
    while (!stop.IsStopping()) {
        const TimePoint now = std::chrono::steady_clock::now();
        TimePoint next = TimePoint::max();
        for (CWatch* watch : m_watches) {
            if (watch->m_ended) continue;
            if (watch->m_deadline > now) {
                next = std::min(next, watch->m_deadline);
                continue;
            }
            const CBodyDeadlines::Connection& connection = watch->m_connection;
            const int fd = FindConnectionSocket(connection.peerAddress, connection.peerPort, connection.localPort);
            if (fd >= 0) shutdown(fd, SHUT_RD);
            watch->m_ended = true;
        }
        // Rounded up: 0.4 ms left gives 1 ms, where truncation would give 0 and make the loop spin
        // until the deadline.
        const auto wait = next == TimePoint::max()
                              ? kIdleWait
                              : std::chrono::ceil<std::chrono::milliseconds>(next - now);
        // The scan above has seen the watches added so far; a later one sets the flag again and
        // ends the wait.
        m_added = false;
        stop.WaitUntil(lock, m_changed, wait, [this] { return m_added; });
    }
}

}  // namespace velmora::www
