/*
 * Sends the command on a worker thread and waits up to kAnswerWait for its result. At most one
 * worker exists: a new command, or the destructor, first cancels and joins the old one.
 */
#include "app/soap_stop_command.h"

#include "calls/soap_calls.h"

namespace velmora::tool {

CSoapStopCommand::~CSoapStopCommand() { EndPending(); }

void CSoapStopCommand::EndPending() {
    if (!m_sender.joinable()) return;
    m_cancel.Raise();
    m_sender.join();
    // Lowered only after the join; left raised, it would cancel the next call too.
    m_cancel.Clear();
}

bool CSoapStopCommand::SendStopCommand(const std::string& host, int port) {
    if (port <= 0 || port > 65535) return false;
    EndPending();
    const auto webPort = static_cast<uint16_t>(port);
    // The URL set apart: GCC 12 warns of a string built inside the braces in a Release build.
    client::SoapCall call{{host, webPort, client::kReplyWait}, {}, &m_cancel};
    call.url = client::RemoteSoapUrl(host, webPort);
    std::promise<bool> answered;
    std::future<bool> answer = answered.get_future();
    // The worker holds a pointer to m_cancel, so it must be joined before this object goes.
    m_sender = std::thread([call, answered = std::move(answered)]() mutable {
        answered.set_value(client::CallSetCommand(call, {"Velmora", 0}) == client::SoapResult::kOk);
    });
    return answer.wait_for(kAnswerWait) == std::future_status::ready && answer.get();
}

}  // namespace velmora::tool
