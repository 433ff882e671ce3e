#include "headless_shell.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <mutex>

#include "common/run_log.h"
#include "common/time_text.h"

namespace velmora {
namespace {

sigset_t QuitSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR1);  // a quit requested from inside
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
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    LogRunEvent(kLogInfo, signal == SIGUSR1 ? "Quit requested" : "Quit signal received");
}

void CHeadlessShell::RequestQuit() { pthread_kill(g_waiter, SIGUSR1); }

}  // namespace velmora
