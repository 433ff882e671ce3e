/*
 * Finds a plug-in's case by name, starts the peer that the case asks for, and opens a plug-in
 * channel to that peer's endpoint.
 */
#include "plugin_cases.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "libmodbus_peer.h"

namespace plugin_test {

const PluginCase& CaseNamed(const std::string& name) {
    // Compares the text, not the pointers; the reference returned points into the constant table
    // and stays valid for the whole run.
    const auto found = std::find_if(std::begin(kPluginCases), std::end(kPluginCases),
                                    [&](const PluginCase& pluginCase) { return name == pluginCase.name; });
    if (found == std::end(kPluginCases)) throw std::invalid_argument("no plug-in " + name);
    return *found;
}

std::unique_ptr<ITestPeer> StartPeer(const PluginCase& pluginCase) {
    switch (pluginCase.peerKind) {
        case PeerKind::LibmodbusTcp: return CLibmodbusPeer::StartTcp();
        case PeerKind::LibmodbusRtu: return CLibmodbusPeer::StartRtu(std::stoi(kPeerUnit));
        case PeerKind::Python: return CPythonPeer::Start(pluginCase.transport, pluginCase.framer);
    }
    // Reached only by a value outside the enumeration.
    return nullptr;
}

void* OpenChannel(CPluginLibrary& plugin, const PluginCase& pluginCase, const ITestPeer& peer,
                  int timeoutMs) {
    if (pluginCase.transport == PeerTransport::Serial)
        return plugin.CreateSerialPortChannel(peer.Endpoint().c_str(), 115200, 8, 0, 0, 0, timeoutMs);
    // TCP and UDP cases both come here; a null channel is passed on for the caller to check.
    return plugin.CreateNetWorkChannel(peer.Endpoint().c_str(), peer.Port(), timeoutMs);
}

}  // namespace plugin_test
