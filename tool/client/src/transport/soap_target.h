#pragma once
// Where the tool's SOAP calls go: the runtime on this machine (local mode, the
// port it serves: its profile's, else that of the project's web-port choice)
// or the gateway's address on port 80,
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

// 1 gives 81, 2 gives 8080, 3 gives 8086, 4 gives 8088, any other value 80.
uint16_t LocalWebPort(int whichPort);
// The port the local runtime serves: its profile's WebServer/Port when set,
// else LocalWebPort.
uint16_t ServedLocalWebPort(int whichPort);

// The connection of a call that follows the local mode (local set) or always
// goes to the gateway (local clear).
SoapDestination ResolveDestination(const SoapTarget& target, bool local);

// "http://%s/soap" with the gateway address, and the port when it is not 80.
std::string RemoteSoapUrl(const std::string& address, uint16_t port = 80);
// The URL of a call that follows the local mode. Local URLs name 81 and 8080
// only, and 8086 and 8088 as well for the server-frame poll; a port of the
// runtime's profile always.
std::string ModeSoapUrl(const SoapTarget& target, bool serverFramePoll = false);

}  // namespace velmora::client
