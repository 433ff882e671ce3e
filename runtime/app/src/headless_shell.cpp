/*
 * Runs the shell as a signal loop: requests are queued and one waiting thread is woken to carry
 * them out. Posting appends under the lock and sends SIGUSR1; WaitForQuit takes the signal with
 * sigwait and drains the queue, while SIGTERM or SIGINT ends the wait. The constructor records its
 * own thread as the one to wake, so WaitForQuit must be called on that same thread.
 */
#include "headless_shell.h"

#include <signal.h>

#include <chrono>
#include <cstdio>

#include "common/run_log.h"
#include "common/time_text.h"
#include "manager/shell_commands.h"

namespace velmora {
namespace {

// SIGUSR1 wakes the waiter for posted requests.
sigset_t ShellSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR1);
    return set;
}

}  // namespace

CHeadlessShell::CHeadlessShell(std::filesystem::path programFolder)
    : m_programFolder(std::move(programFolder)), m_waiter(pthread_self()) {
    const sigset_t set = ShellSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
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
    const sigset_t set = ShellSignals();
    while (true) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) continue;
        if (signal != SIGUSR1) {
            LogRunEvent(kLogInfo, "Quit signal received");
            return;
        }
        if (RunPosted()) {
            LogRunEvent(kLogInfo, "Quit requested by a web command");
            return;
        }
    }
}

void CHeadlessShell::PostWebCommand(int action) { Post({false, action}); }

void CHeadlessShell::PostApplyNetwork() { Post({true, 0}); }

void CHeadlessShell::Post(Request request) {
    {
        std::lock_guard guard(m_lock);
        m_posted.push_back(request);
    }
    // The request is queued before the signal, so the woken thread finds it. Signals sent while
    // one is pending can merge, which is why RunPosted empties the whole queue: three posts may
    // cause a single wake-up.
    pthread_kill(m_waiter, SIGUSR1);
}

bool CHeadlessShell::RunPosted() {
    while (true) {
        Request request;
        {
            std::lock_guard guard(m_lock);
            if (m_posted.empty()) return false;
            request = m_posted.front();
            m_posted.pop_front();
        }
        // The lock is already released here, so a running command does not hold up threads that
        // post.
        if (request.applyNetwork) {
            ApplyPendingNetwork();
        } else if (RunWebCommand(request.action, m_programFolder) == ShellNext::kQuit) {
            // Requests still queued behind the quitting one are not run.
            return true;
        }
    }
}

}  // namespace velmora
