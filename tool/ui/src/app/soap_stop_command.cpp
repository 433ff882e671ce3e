#include "app/soap_stop_command.h"

#include "calls/soap_calls.h"

namespace velmora::tool {

bool CSoapStopCommand::SendStopCommand(const std::string& host, int port) {
    if (port <= 0 || port > 65535) return false;
    const auto webPort = static_cast<uint16_t>(port);
    client::SoapCall call{{host, webPort, client::kReplyWait}, {}, nullptr};
    call.url = client::RemoteSoapUrl(host, webPort);
    return client::CallSetCommand(call, {"Velmora", 0}) == client::SoapResult::kOk;
}

}  // namespace velmora::tool
