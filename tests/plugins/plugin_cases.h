#pragma once
// The eight plug-ins, what each speaks, and a real peer for each.
#include <memory>
#include <ostream>
#include <string>

#include "plugin_library.h"
#include "python_peer.h"
#include "test_peer.h"

namespace plugin_test {

enum class PeerKind { LibmodbusTcp, LibmodbusRtu, Python };

struct PluginCase {
    const char* name;
    PeerKind peerKind;
    PeerTransport transport;
    PeerFramer framer;
    bool newerRevision;
    int areaCount;                 // areas 0 .. areaCount-1
    int failedPacketsBeforeBad;    // the failed packet that first reports quality 0
};

const PluginCase kPluginCases[] = {
    {"netmbap", PeerKind::LibmodbusTcp, PeerTransport::Tcp, PeerFramer::Mbap, true, 6, 4},
    {"netframe", PeerKind::Python, PeerTransport::Tcp, PeerFramer::Rtu, true, 7, 1},
    {"nettext", PeerKind::Python, PeerTransport::Tcp, PeerFramer::Ascii, false, 4, 1},
    {"dgrammbap", PeerKind::Python, PeerTransport::Udp, PeerFramer::Mbap, true, 6, 1},
    {"dgramframe", PeerKind::Python, PeerTransport::Udp, PeerFramer::Rtu, false, 4, 1},
    {"dgramtext", PeerKind::Python, PeerTransport::Udp, PeerFramer::Ascii, false, 4, 1},
    {"serialframe", PeerKind::LibmodbusRtu, PeerTransport::Serial, PeerFramer::Rtu, true, 7, 1},
    {"serialtext", PeerKind::Python, PeerTransport::Serial, PeerFramer::Ascii, false, 4, 1},
};

inline std::ostream& operator<<(std::ostream& out, const PluginCase& pluginCase) {
    return out << pluginCase.name;
}

// The case with a scripted Python peer in place of its usual one.
inline PluginCase PythonPeered(PluginCase pluginCase) {
    pluginCase.peerKind = PeerKind::Python;
    return pluginCase;
}

// The case of the plug-in with this name; std::invalid_argument when none has it.
const PluginCase& CaseNamed(const std::string& name);

// The unit every peer answers as.
inline constexpr const char* kPeerUnit = "1";

std::unique_ptr<ITestPeer> StartPeer(const PluginCase& pluginCase);

// A channel of the plug-in to the peer: a serial channel at 115200 baud for
// serial peers, else a network channel to the peer's port.
void* OpenChannel(CPluginLibrary& plugin, const PluginCase& pluginCase, const ITestPeer& peer,
                  int timeoutMs);

}  // namespace plugin_test
