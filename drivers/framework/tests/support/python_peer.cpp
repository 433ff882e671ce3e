/*
 * Spawns a Python script as a child process, with its standard input and output on pipes, and
 * learns from its first output line which port it serves. Start keeps the write end of the input
 * and the read end of the output, and waits for a line that begins with "PORT "; failures after
 * the pipes exist go through Stop. Stop closes the input first, which tells the child to end, then
 * reaps it. It resets the descriptors and the process id, so calling it again does nothing.
 */
#include "support/python_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace velmora::drivers::testing {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(15);
constexpr auto kStopTimeout = std::chrono::seconds(5);

// One line from the descriptor, or empty when none came in time.
std::string ReadLine(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string line;
    // Polls in steps of 50 ms so the deadline is checked even when nothing arrives. End of file
    // also gives an empty line, and a part line is dropped.
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 50) <= 0) continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1) break;
        if (c == '\n') return line;
        line.push_back(c);
    }
    return {};
}

}  // namespace

bool CPythonPeer::Start(const std::vector<std::string>& arguments) {
    Stop();
    int in[2];
    int out[2];
    // Close-on-exec keeps the parent's ends out of the child; the dup2 copies on 0 and 1 do not
    // inherit the flag.
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    std::vector<std::string> argv{VELMORA_PYTHON3, VELMORA_PEER_SCRIPT};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> raw;
    // These pointers reach into the strings of argv, which must not change until the spawn is
    // done.
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const int rc = ::posix_spawn(&m_pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_stdin = in[1];
    m_stdout = out[0];
    if (rc != 0) {
        // With -1 here Stop skips the wait and only closes the two pipe ends.
        m_pid = -1;
        Stop();
        return false;
    }
    const std::string line = ReadLine(m_stdout, std::chrono::steady_clock::now() + kStartTimeout);
    if (line.rfind("PORT ", 0) != 0) {
        Stop();
        return false;
    }
    // "PORT 5020" gives "5020" from offset 5, hence 5020.
    m_port = static_cast<uint16_t>(std::stoi(line.substr(5)));
    return true;
}

void CPythonPeer::Stop() {
    if (m_stdin >= 0) ::close(m_stdin);
    m_stdin = -1;
    if (m_pid > 0) {
        const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
        while (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);  // our own child, which ignored its closed input
                ::waitpid(m_pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    m_pid = -1;
    if (m_stdout >= 0) ::close(m_stdout);
    m_stdout = -1;
}

}  // namespace velmora::drivers::testing
