#pragma once
// The peer of the SOAP benchmark: civetweb in a process of its own with the
// web server's worker and time-out settings, whose one handler reads the
// request's body and answers "ok".
#include <sys/types.h>

#include "web/web_server.h"

namespace velmora::bench {

class CEmptyHandlerPeer {
public:
    // Forks the peer; call it before the benchmark starts any thread.
    explicit CEmptyHandlerPeer(const www::WebServerOptions& options);
    // Ends the peer (SIGTERM) and waits for it.
    ~CEmptyHandlerPeer();
    CEmptyHandlerPeer(const CEmptyHandlerPeer&) = delete;
    CEmptyHandlerPeer& operator=(const CEmptyHandlerPeer&) = delete;

    // 0 when the peer did not start.
    int Port() const { return m_port; }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

}  // namespace velmora::bench
