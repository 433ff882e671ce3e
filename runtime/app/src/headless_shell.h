#pragma once
// The shell of a runtime without a display: log lines go to standard output;
// SIGTERM, SIGINT, and web commands 0 and 3 take the quit path. The web
// services' requests run on the thread that waits in WaitForQuit.
#include <pthread.h>

#include <deque>
#include <filesystem>
#include <mutex>

#include "manager/run_time_shell.h"

namespace velmora {

class CHeadlessShell : public IRunTimeShell {
public:
    // Blocks the quit signals in this thread and every thread it creates later;
    // call before any other thread starts. Web commands act on files in programFolder.
    explicit CHeadlessShell(std::filesystem::path programFolder);
    ~CHeadlessShell() override;

    // Runs posted requests until a quit signal or a quitting web command.
    void WaitForQuit();

    void PostWebCommand(int action) override;
    void PostApplyNetwork() override;

private:
    struct Request {
        bool applyNetwork = false;
        int action = 0;  // of a web command
    };

    void Post(Request request);
    // True when a request asked to quit.
    bool RunPosted();

    const std::filesystem::path m_programFolder;
    const pthread_t m_waiter;
    std::mutex m_lock;
    std::deque<Request> m_posted;
};

}  // namespace velmora
