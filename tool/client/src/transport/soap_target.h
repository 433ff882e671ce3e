#pragma once
// Where the tool's SOAP calls go: the runtime on this machine (local mode, the
// port it serves: the one it recorded, else its profile's, else that of the
// project's web-port choice, common/web_port.h) or the gateway's address on port 80,
// and the URL text each call names in its request line.
#include <chrono>
#include <cstdint>
#include <string>

namespace velmora::client {

// The connection of one exchange.
struct SoapDestination {
    std::string address;  // dotted IPv4
    uint16_t port = 80;
    std::chrono::milliseconds replyWait{10000};  // longest wait for the next reply bytes
};

// The document's settings that pick the connection.
struct SoapTarget {
    bool localMode = true;
    int whichPort = 0;           // the project's WhichPort
    std::string gatewayAddress;  // the document's gateway address
    uint16_t gatewayPort = 80;   // where the gateway answers
};

inline constexpr const char* kLoopbackAddress = "127.0.0.1";
inline constexpr std::chrono::milliseconds kReplyWait{10000};
inline constexpr std::chrono::milliseconds kNetworkSettingsReplyWait{1000};

// The port the local runtime serves for the project's web-port choice.
uint16_t ServedLocalWebPort(int whichPort);

// The connection of a call that follows the local mode (local set) or always
// goes to the gateway (local clear).
SoapDestination ResolveDestination(const SoapTarget& target, bool local);

// "http://%s/soap" with the gateway address, and the port when it is not 80.
std::string RemoteSoapUrl(const std::string& address, uint16_t port = 80);
// The URL of a call that follows the local mode: "http://127.0.0.1/soap" with
// the port the local runtime serves when it is not 80.
std::string ModeSoapUrl(const SoapTarget& target);

}  // namespace velmora::client
