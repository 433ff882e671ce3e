/*
 * Turns the document's settings into the address, port and URL text of a call. The local port is
 * asked for anew each time rather than kept.
 */
#include "transport/soap_target.h"

#include "common/web_port.h"

namespace velmora::client {

uint16_t ServedLocalWebPort(int whichPort) { return static_cast<uint16_t>(LocalRunTimeWebPort(whichPort)); }

SoapDestination ResolveDestination(const SoapTarget& target, bool local) {
    // Both flags must hold: a call with local clear goes to the gateway even in local mode.
    if (local && target.localMode) return {kLoopbackAddress, ServedLocalWebPort(target.whichPort), kReplyWait};
    return {target.gatewayAddress, target.gatewayPort, kReplyWait};
}

std::string RemoteSoapUrl(const std::string& address, uint16_t port) {
    std::string url = "http://";
    url += address;
    // Port 8080 puts ":8080" before "/soap"; port 80 adds nothing.
    if (port != 80) {
        url += ':';
        url += std::to_string(port);
    }
    url += "/soap";
    return url;
}

std::string ModeSoapUrl(const SoapTarget& target) {
    if (!target.localMode) return RemoteSoapUrl(target.gatewayAddress, target.gatewayPort);
    // The port served is named, or the runtime refuses the request line.
    return RemoteSoapUrl(kLoopbackAddress, ServedLocalWebPort(target.whichPort));
}

}  // namespace velmora::client
