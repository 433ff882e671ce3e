/*
 * Spawns a child with its three standard streams on pipes and collects its output on a reader
 * thread. Start creates the pipes, the child and the thread; Read appends output until both
 * streams end, then reaps the child and signals WaitForEnd. Close kills a child not yet reaped,
 * wakes the reader through an eventfd and joins it. One mutex guards the output, the flags and the
 * exit status that both threads use.
 */
#include "console/child_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

extern char** environ;

namespace velmora::client {
namespace {

constexpr std::size_t kReadSlice = 4096;
constexpr int kReapPollMs = 10;

// Three pipes; the child's ends go to 0, 1 and 2 and every other end is close-on-exec.
struct ChildPipes {
    // -1 marks an end that is not open, so the destructor also works after Open failed halfway.
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    ~ChildPipes() {
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
            if (fd >= 0) close(fd);
        }
    }
    bool Open() { return pipe2(in, O_CLOEXEC) == 0 && pipe2(out, O_CLOEXEC) == 0 && pipe2(err, O_CLOEXEC) == 0; }
    // Hands an end over to the caller: the -1 left behind keeps the destructor from closing it.
    static int Take(int& fd) {
        const int taken = fd;
        fd = -1;
        return taken;
    }
};

pid_t Spawn(const std::vector<std::string>& argv, const ChildPipes& pipes) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The copies made by dup2 lose close-on-exec, so the child keeps 0, 1 and 2 while the original
    // pipe ends vanish at exec.
    posix_spawn_file_actions_adddup2(&actions, pipes.in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes.out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes.err[1], STDERR_FILENO);
    // The child starts with default signal handling whatever this process blocks.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which must stay unchanged until the spawn
    // returns.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

bool CChildConsole::Start(const std::vector<std::string>& argv) {
    // Must come before the lock: Close takes the same mutex, and the old reader needs it to
    // finish.
    Close();
    std::lock_guard lock(m_mutex);
    m_output.clear();
    m_exitStatus = -1;
    const std::string unable = "Unable to start " + CommandLineText(argv) + "\n";
    ChildPipes pipes;
    if (argv.empty() || argv[0].empty() || !pipes.Open()) {
        m_output = unable;
        return false;
    }
    m_pid = Spawn(argv, pipes);
    if (m_pid < 0) {
        m_output = unable;
        return false;
    }
    // Both flags are reset before the thread exists, so a WaitForEnd right after Start can't see
    // the end of an earlier run.
    m_reaped = false;
    m_finished = false;
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int outFd = ChildPipes::Take(pipes.out[0]);
    const int errFd = ChildPipes::Take(pipes.err[0]);
    m_reader = std::thread([this, outFd, errFd] { Read(outFd, errFd); });
    return true;  // the pipes' other ends close here: the child holds its own copies
}

void CChildConsole::Read(int outFd, int errFd) {
    pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    int open = 2;
    char buffer[kReadSlice];
    while (open > 0) {
        if (poll(fds, 3, -1) < 0 && errno != EINTR) break;
        // Checked before the output pipes, so closing stops the reading even if a child's
        // descendant still holds a pipe open.
        if (fds[2].revents) break;  // closing
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                Append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                close(fds[i].fd);
                fds[i].fd = -1;  // poll skips negative descriptors
                --open;
            }
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd >= 0) close(fds[i].fd);
    }
    // The output has ended; the child may still run until it exits or is closed.
    pollfd wake{m_wakeFd, POLLIN, 0};
    while (!Reap(false)) {
        // The poll doubles as a 10 ms pause between reap attempts and as the wait for Close, which
        // turns the next attempt into a kill and a blocking wait.
        if (poll(&wake, 1, kReapPollMs) > 0) {
            Reap(true);
            break;
        }
    }
    std::lock_guard lock(m_mutex);
    // Set only after reaping, so a waiter that sees it finds both the output and the exit status
    // final.
    m_finished = true;
    m_ended.notify_all();
}

void CChildConsole::Append(const char* bytes, std::size_t count) {
    std::lock_guard lock(m_mutex);
    // The inner min keeps the unsigned subtraction from wrapping. With 100 bytes of room left, a
    // slice of 4096 adds 100, and later ones add nothing.
    m_output.append(bytes, std::min(count, kMaxOutputBytes - std::min(kMaxOutputBytes, m_output.size())));
}

bool CChildConsole::Reap(bool block) {
    std::lock_guard lock(m_mutex);
    // A pid may be reused once it has been reaped, so no kill or waitpid may follow; the mutex
    // holds this rule against Close as well.
    if (m_reaped) return true;
    if (block) kill(m_pid, SIGKILL);
    int status = 0;
    pid_t done;
    do {
        done = waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    // With WNOHANG, 0 means the child still runs. A failed waitpid counts as reaped with status
    // -1, which ends the reader's loop.
    if (done == 0) return false;
    m_reaped = true;
    m_exitStatus = done == m_pid ? status : -1;
    return true;
}

bool CChildConsole::IsRunning() const {
    std::lock_guard lock(m_mutex);
    return !m_reaped;
}

bool CChildConsole::WaitForEnd(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_ended.wait_for(lock, limit, [this] { return m_finished; });
}

void CChildConsole::Close() {
    // A joinable reader means that a start succeeded and was not closed yet, so other calls return
    // here.
    if (!m_reader.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        if (!m_reaped) kill(m_pid, SIGKILL);
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
    m_reader.join();
    // Only after the join, because the reader polls this descriptor until it ends.
    close(m_wakeFd);
    m_wakeFd = -1;
}

std::string CChildConsole::Output() const {
    std::lock_guard lock(m_mutex);
    return m_output;
}

int CChildConsole::ExitStatus() const {
    std::lock_guard lock(m_mutex);
    return m_exitStatus;
}

std::string RunConsoleCommand(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    CChildConsole console;
    if (console.Start(argv)) {
        console.WaitForEnd(limit);
        // Joining first means no more output can arrive before it is returned. After a timeout the
        // text holds what was read until then.
        console.Close();
    }
    return console.Output();
}

std::string CommandLineText(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& arg : argv) line += (line.empty() ? "" : " ") + arg;
    return line;
}

}  // namespace velmora::client
