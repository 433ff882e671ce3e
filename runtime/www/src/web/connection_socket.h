#pragma once
// civetweb keeps its connections' sockets to itself; this finds one among the
// process's descriptors by its two ends.
#include <string>

namespace velmora::www {

// The socket connected to the peer's address and port on the local port; -1 when there is none.
int FindConnectionSocket(const std::string& peerAddress, int peerPort, int localPort);

}  // namespace velmora::www
