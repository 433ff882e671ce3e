/*
 * Ends processes with SIGTERM and then SIGKILL, polling for their end, and starts programs with
 * posix_spawn. Started pids go into one mutex-guarded set and leave it once waitpid has collected
 * them. HasEnded asks that set first, so our own children are judged by waitpid and other
 * processes by kill and /proc.
 */
#include "process/process_control.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>


extern char** environ;

namespace velmora::tool {
namespace {

using namespace std::chrono_literals;

constexpr auto kPollInterval = 10ms;
// How long a process has to vanish after SIGKILL.
constexpr auto kKillWait = 2000ms;
// Dispositions a program must not inherit from us.
constexpr int kDefaultSignals[] = {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD};

// The programs LaunchProgram started and nobody has collected yet.
class CLaunchedPrograms {
public:
    void Add(pid_t pid) {
        std::lock_guard lock(m_lock);
        m_pids.insert(pid);
    }
    // True when the pid is ours and has ended (and is now collected).
    bool Collect(pid_t pid) {
        std::lock_guard lock(m_lock);
        if (!m_pids.contains(pid)) return false;
        // With WNOHANG, waitpid answers 0 at once for a child that still runs, so the lock is not
        // held while waiting.
        if (::waitpid(pid, nullptr, WNOHANG) != pid) return false;
        // Once collected, the number may be given to an unrelated process, so it must not stay in
        // the set.
        m_pids.erase(pid);
        return true;
    }
    bool Contains(pid_t pid) {
        std::lock_guard lock(m_lock);
        return m_pids.contains(pid);
    }
    void CollectEnded() {
        std::lock_guard lock(m_lock);
        std::erase_if(m_pids, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == pid; });
    }

private:
    std::mutex m_lock;
    std::set<pid_t> m_pids;
};

CLaunchedPrograms& Launched() {
    static CLaunchedPrograms launched;
    return launched;
}

// A process that has ended but waits for its parent to collect it.
bool IsZombie(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may itself hold ")" or spaces, so the last ")"
    // counts. In "7 (a) b) Z 1" that is index 7, and the state letter follows two places on, at
    // index 9. A vanished process gives empty text and the answer false.
    const std::size_t nameEnd = stat.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] == 'Z';
}

class CSystemProcessSignals : public IProcessSignals {
public:
    bool Send(pid_t pid, int signal) override { return ::kill(pid, signal) == 0; }
    bool HasEnded(pid_t pid) override {
        if (Launched().Collect(pid)) return true;
        // A child that ends between these two calls still counts as running until the next poll,
        // so it is collected before it is reported as ended.
        if (Launched().Contains(pid)) return false;
        // Signal 0 delivers nothing and only tests that the pid exists. Any error but ESRCH, such
        // as a lack of permission, means the process is still there.
        return (::kill(pid, 0) != 0 && errno == ESRCH) || IsZombie(pid);
    }
};

bool WaitForEnd(IProcessSignals& signals, pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!signals.HasEnded(pid)) {
        // The deadline is tested after HasEnded, so even a limit of 0 gets one check.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

}  // namespace

IProcessSignals& SystemProcessSignals() {
    static CSystemProcessSignals signals;
    return signals;
}

EndResult KillProcessByProgram(const std::filesystem::path& program, std::span<const ProcessEntry> processes,
                               uid_t user, IProcessSignals& signals, std::chrono::milliseconds grace) {
    std::error_code ec;
    // The path is resolved because it is compared with the kernel's link to the program, which
    // names the real file. The weak form also accepts a file that no longer exists.
    const std::filesystem::path file = std::filesystem::weakly_canonical(program, ec);
    if (ec || file.empty()) return EndResult::kNotFound;
    for (const ProcessEntry& process : processes) {
        if (process.realUid != user || process.effectiveUid != user) continue;
        if (process.executable != file) continue;
        signals.Send(process.pid, SIGTERM);
        // The result of Send is not used: a process that was already gone is seen here and counts
        // as kEnded.
        if (WaitForEnd(signals, process.pid, grace)) return EndResult::kEnded;
        signals.Send(process.pid, SIGKILL);
        return WaitForEnd(signals, process.pid, kKillWait) ? EndResult::kKilled : EndResult::kStillRunning;
    }
    return EndResult::kNotFound;
}

pid_t LaunchProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    Launched().CollectEnded();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(program, ec) || ::access(program.c_str(), X_OK) != 0) return -1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    // A blocked signal mask and ignored signals survive exec, so the new program gets an empty
    // mask and default handling instead of ours.
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : kDefaultSignals) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and the default set take effect only with their flags given here.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string path = program.string();
    // argv needs writable strings that live until the spawn, hence the local copies; the path goes
    // first as argument 0, and a null pointer closes the array.
    std::vector<std::string> args = arguments;
    std::vector<char*> argv = {path.data()};
    for (std::string& argument : args) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number, and the pid is not reliable after a failure, so it is
    // set back to -1.
    if (posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (pid > 0) Launched().Add(pid);
    return pid;
}

void CollectEndedPrograms() { Launched().CollectEnded(); }

}  // namespace velmora::tool
