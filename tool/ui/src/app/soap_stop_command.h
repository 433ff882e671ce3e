#pragma once
// The runtime's stop command: SOAP SetCommand with action 0. The call runs on
// a thread of its own and the caller waits only briefly for its answer, so a
// runtime that stopped answering never holds the window; the command still
// reaches a runtime that answers within the reply wait.
#include <chrono>
#include <future>
#include <thread>

#include "common/wake_signal.h"
#include "document/doc_services.h"

namespace velmora::tool {

class CSoapStopCommand : public IStopCommand {
public:
    static constexpr std::chrono::milliseconds kAnswerWait{200};

    CSoapStopCommand() = default;
    // Ends a command still waiting for its reply and joins its thread.
    ~CSoapStopCommand() override;
    CSoapStopCommand(const CSoapStopCommand&) = delete;
    CSoapStopCommand& operator=(const CSoapStopCommand&) = delete;

    // True when the runtime answered within kAnswerWait; a command that has no
    // answer yet goes on waiting in the background. Called from one thread.
    bool SendStopCommand(const std::string& host, int port) override;

private:
    // Ends the earlier command, if any, at once.
    void EndPending();

    CWakeSignal m_cancel;
    std::thread m_sender;
};

}  // namespace velmora::tool
