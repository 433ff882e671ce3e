/*
 * Runs a Modbus server script as a child process and steers it with text lines over two pipes.
 * Start spawns the child and waits for its first line before handing the peer out; from then on
 * each call writes one command and blocks for one reply line, which keeps commands and replies
 * paired by order. Failures surface as exceptions, and the destructor ends and reaps the child
 * even when Start itself throws.
 */
#include "python_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace plugin_test {
namespace {

constexpr auto kReplyTimeout = std::chrono::seconds(10);
// First number after the standard streams. Spawn copies the pty master here, passes the number as
// --fd and closes everything from 4 up.
constexpr int kChildPtyFd = 3;

const char* TableName(Table table) {
    switch (table) {
        case Table::Coils: return "co";
        case Table::DiscreteInputs: return "di";
        case Table::InputRegisters: return "ir";
        case Table::HoldingRegisters: return "hr";
    }
    // Reached only by a value outside the enumerators.
    return "hr";
}

}  // namespace

std::unique_ptr<CPythonPeer> CPythonPeer::Start(PeerTransport transport, PeerFramer framer) {
    std::unique_ptr<CPythonPeer> peer(new CPythonPeer());
    const char* framerName = framer == PeerFramer::Mbap  ? "socket"
                             : framer == PeerFramer::Rtu ? "rtu"
                                                         : "ascii";
    const char* transportName = transport == PeerTransport::Tcp   ? "tcp"
                                : transport == PeerTransport::Udp ? "udp"
                                                                  : "serial";
    if (transport == PeerTransport::Serial) {
        // The pair must exist before Spawn, which looks at m_pty to decide whether the child gets
        // a descriptor and the --fd argument.
        peer->m_pty = std::make_unique<velmora::drivers::testing::CPtyPair>();
        if (!peer->m_pty->IsOpen()) throw std::runtime_error("openpty failed");
        peer->m_endpoint = peer->m_pty->SlavePath();
    } else {
        peer->m_endpoint = "127.0.0.1";
    }
    peer->Spawn(transportName, framerName);
    // "PORT 5020" gives port 5020 from the text after the first five characters; "READY" leaves
    // the port at 0. Any other line is an error, and unwinding destroys the peer.
    std::string first = peer->ReadLine(kReplyTimeout);
    if (first.rfind("PORT ", 0) == 0) {
        peer->m_port = std::stoi(first.substr(5));
    } else if (first != "READY") {
        throw std::runtime_error("python peer did not start: " + first);
    }
    return peer;
}

void CPythonPeer::Spawn(const char* transport, const char* framer) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipe ends go to 0 and 1 before descriptor 3 is overwritten, since one of them may itself
    // be number 3. The copies lose the close-on-exec flag that pipe2 set.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (m_pty) posix_spawn_file_actions_adddup2(&actions, m_pty->Master(), kChildPtyFd);
    // Sockets and pipes of the test process stay out of the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, m_pty ? kChildPtyFd + 1 : 3);

    std::string script = std::string(VELMORA_SOURCE_DIR) + "/tests/plugins/peers/modbus_peer.py";
    // Declared outside the if because argv keeps a pointer into it until posix_spawn returns.
    std::string fd = std::to_string(kChildPtyFd);
    std::vector<char*> argv{const_cast<char*>(VELMORA_PYTHON3), script.data(),
                            const_cast<char*>("--transport"), const_cast<char*>(transport),
                            const_cast<char*>("--framer"), const_cast<char*>(framer)};
    if (m_pty) {
        argv.push_back(const_cast<char*>("--fd"));
        argv.push_back(fd.data());
    }
    argv.push_back(nullptr);
    int rc = posix_spawn(&m_pid, VELMORA_PYTHON3, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here so that its exit shows up as end of file in ReadLine; an
    // open write end in this process would hide it.
    close(in[0]);
    close(out[1]);
    m_toChild = in[1];
    m_fromChild = out[0];
    if (rc != 0) {
        // A failed spawn leaves the pid unspecified; -1 makes the destructor skip the wait. The
        // pipe ends are already stored, so it still closes them.
        m_pid = -1;
        throw std::runtime_error("cannot start python peer");
    }
}

CPythonPeer::~CPythonPeer() {
    if (m_toChild >= 0) {
        (void)!write(m_toChild, "quit\n", 5);
        close(m_toChild);
    }
    if (m_pid > 0) {
        // The child gets five seconds to act on "quit" or the closed pipe, checked every 10 ms.
        // After that it is killed, and the blocking waitpid collects it so no zombie remains.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(m_pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (m_fromChild >= 0) close(m_fromChild);
}

// Bytes after the newline stay in m_pending for the next call: "OK\n12" returns "OK" and keeps
// "12". A complete buffered line is returned before the deadline is looked at.
std::string CPythonPeer::ReadLine(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto newline = m_pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = m_pending.substr(0, newline);
            m_pending.erase(0, newline + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw std::runtime_error("python peer did not answer");
        pollfd fd{m_fromChild, POLLIN, 0};
        // A time-out or an interrupted poll goes round again, where the remaining time is
        // recomputed, so the deadline covers the whole line and not each read.
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[256];
        ssize_t n = read(m_fromChild, buf, sizeof(buf));
        if (n <= 0) throw std::runtime_error("python peer ended");
        m_pending.append(buf, static_cast<size_t>(n));
    }
}

std::string CPythonPeer::Command(const std::string& line) {
    std::string text = line + "\n";
    if (write(m_toChild, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("python peer gone");
    return ReadLine(kReplyTimeout);
}

void CPythonPeer::SetAnswering(bool answering) { Command(answering ? "answer" : "silent"); }

void CPythonPeer::SetFault(const std::string& fault) {
    if (Command("fault " + fault) != "OK") throw std::runtime_error("python peer refused fault " + fault);
}

void CPythonPeer::SetReplyDelay(int unit, int ms) {
    if (Command("delay " + std::to_string(unit) + " " + std::to_string(ms)) != "OK")
        throw std::runtime_error("python peer refused the delay");
}

void CPythonPeer::SetHangUpAfterReply(bool hangUp) {
    if (Command(hangUp ? "hangup on" : "hangup off") != "OK") throw std::runtime_error("python peer refused hangup");
}

void CPythonPeer::StopListening() {
    if (Command("close") != "OK") throw std::runtime_error("python peer did not close");
}

void CPythonPeer::Listen() {
    if (Command("open") != "OK") throw std::runtime_error("python peer did not listen again");
}

// A reply that does not start with a number makes std::stoi throw.
uint16_t CPythonPeer::Get(Table table, int address) {
    return static_cast<uint16_t>(
        std::stoi(Command(std::string("get ") + TableName(table) + " " + std::to_string(address))));
}

void CPythonPeer::Set(Table table, int address, uint16_t value) {
    Command(std::string("set ") + TableName(table) + " " + std::to_string(address) + " " +
            std::to_string(value));
}

}  // namespace plugin_test
