#pragma once
// The shell of a runtime without a display: log lines go to standard output,
// SIGTERM, SIGINT or a quit request take the quit path, and the web services'
// requests run on the thread that waits for the quit.
#include <deque>
#include <mutex>

#include "manager/run_time_shell.h"

namespace velmora {

class CHeadlessShell : public IRunTimeShell {
public:
    // Blocks the quit signals in this thread and every thread it creates later;
    // call before any other thread starts.
    CHeadlessShell();
    ~CHeadlessShell() override;

    // Runs posted requests until a quit signal, a quit request or web command 0 or 3.
    void WaitForQuit();
    // Any thread: ends WaitForQuit.
    static void RequestQuit();

    void PostWebCommand(int action) override;
    void PostApplyNetwork() override;

private:
    // A request: a web command's action, or kApplyNetwork.
    static constexpr int kApplyNetwork = -1;
    void Post(int request);
    // True when the request ends the program.
    static bool Run(int request);

    std::mutex m_lock;
    std::deque<int> m_requests;
};

}  // namespace velmora
