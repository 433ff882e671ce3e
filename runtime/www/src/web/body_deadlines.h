#pragma once
// Ends the body reads that pass their deadline. civetweb's read waits for all
// the bytes it was asked for, and its time-out applies to each wait only, so a
// client sending a byte now and then would hold its worker without end. At the
// deadline a watch thread stops the reading side of the connection's socket;
// the waiting read then returns at once with what has arrived.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

#include "common/stoppable_thread.h"

namespace velmora::www {

class CBodyDeadlines {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Connection {
        std::string peerAddress;
        int peerPort = 0;
        int localPort = 0;
    };

    CBodyDeadlines();
    ~CBodyDeadlines();
    CBodyDeadlines(const CBodyDeadlines&) = delete;
    CBodyDeadlines& operator=(const CBodyDeadlines&) = delete;

    // Watches one body read for its life; the connection is open for as long.
    class CWatch {
    public:
        CWatch(CBodyDeadlines& deadlines, TimePoint deadline, Connection connection);
        ~CWatch();
        CWatch(const CWatch&) = delete;
        CWatch& operator=(const CWatch&) = delete;
        // The deadline passed and the connection's reading side was stopped.
        bool Ended() const;

    private:
        friend class CBodyDeadlines;
        CBodyDeadlines& m_deadlines;
        const TimePoint m_deadline;
        const Connection m_connection;
        bool m_ended = false;
    };

private:
    void Loop(CStopSignal& stop);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_added = false;
    std::set<CWatch*> m_watches;
    CStoppableThread m_thread;
};

}  // namespace velmora::www
