#include "transport/soap_target.h"

#include "process/local_runtime.h"

namespace velmora::client {

uint16_t ServedLocalWebPort(int whichPort) {
    return static_cast<uint16_t>(tool::LocalRunTimeWebPort(LocalWebPort(whichPort)));
}

uint16_t LocalWebPort(int whichPort) {
    switch (whichPort) {
    case 1: return 81;
    case 2: return 8080;
    case 3: return 8086;
    case 4: return 8088;
    default: return 80;
    }
}

SoapDestination ResolveDestination(const SoapTarget& target, bool local) {
    if (local && target.localMode) return {kLoopbackAddress, ServedLocalWebPort(target.whichPort), kReplyWait};
    return {target.gatewayAddress, target.gatewayPort, kReplyWait};
}

std::string RemoteSoapUrl(const std::string& address, uint16_t port) {
    std::string url = "http://";
    url += address;
    if (port != 80) {
        url += ':';
        url += std::to_string(port);
    }
    url += "/soap";
    return url;
}

std::string ModeSoapUrl(const SoapTarget& target, bool serverFramePoll) {
    if (!target.localMode) return RemoteSoapUrl(target.gatewayAddress, target.gatewayPort);
    // A port of the runtime's own profile is named, or the runtime refuses the request line.
    if (const uint16_t served = ServedLocalWebPort(target.whichPort); served != LocalWebPort(target.whichPort))
        return "http://127.0.0.1:" + std::to_string(served) + "/soap";
    const bool named = target.whichPort == 1 || target.whichPort == 2 ||
                       (serverFramePoll && (target.whichPort == 3 || target.whichPort == 4));
    if (!named) return "http://127.0.0.1/soap";
    return "http://127.0.0.1:" + std::to_string(LocalWebPort(target.whichPort)) + "/soap";
}

}  // namespace velmora::client
