#include "headless_shell.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>

#include "common/file_ops.h"
#include "common/run_log.h"
#include "common/time_text.h"
#include "manager/shell_commands.h"

namespace velmora {
namespace {

sigset_t QuitSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR1);  // a quit requested from inside
    sigaddset(&set, SIGUSR2);  // a request posted
    return set;
}

pthread_t g_waiter;

}  // namespace

CHeadlessShell::CHeadlessShell() {
    const sigset_t set = QuitSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
    g_waiter = pthread_self();
    SetRunLogSink([](int level, const std::string& text) {
        static std::mutex outputLock;
        std::lock_guard guard(outputLock);
        std::printf("%s %s %s\n", FormatFileTime(std::chrono::system_clock::now()).c_str(),
                    level == kLogInfo ? "INFO " : "ERROR", text.c_str());
        std::fflush(stdout);
    });
}

CHeadlessShell::~CHeadlessShell() { SetRunLogSink({}); }

void CHeadlessShell::WaitForQuit() {
    const sigset_t set = QuitSignals();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) continue;
        if (signal == SIGUSR2) {
            std::unique_lock lock(m_lock);
            while (!m_requests.empty()) {
                const int request = m_requests.front();
                m_requests.pop_front();
                lock.unlock();
                if (Run(request)) return;
                lock.lock();
            }
            continue;
        }
        LogRunEvent(kLogInfo, signal == SIGUSR1 ? "Quit requested" : "Quit signal received");
        return;
    }
}

void CHeadlessShell::RequestQuit() { pthread_kill(g_waiter, SIGUSR1); }

void CHeadlessShell::PostWebCommand(int action) { Post(action); }

void CHeadlessShell::PostApplyNetwork() { Post(kApplyNetwork); }

void CHeadlessShell::Post(int request) {
    {
        std::lock_guard guard(m_lock);
        m_requests.push_back(request);
    }
    pthread_kill(g_waiter, SIGUSR2);
}

bool CHeadlessShell::Run(int request) {
    if (request == kApplyNetwork) {
        ApplyPendingNetwork();
        return false;
    }
    if (RunWebCommand(request, ProgramFolder()) == ShellNext::kKeepRunning) return false;
    LogRunEvent(kLogInfo, "Quit requested by a web command");
    return true;
}

}  // namespace velmora
