/*
 * Sends raw request bytes over loopback TCP and cuts the replies out of the byte stream that comes
 * back; it also runs external programs and collects their output. An exchange writes the whole
 * request, then reads until the buffer holds one full reply, judged by its Content-Length. Bytes
 * beyond that reply stay in the connection's pending buffer and are looked at first by the next
 * exchange. The one-shot functions wrap a connection that closes when they return.
 */
#include "http_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "common/ascii_case.h"

// POSIX leaves this declaration to the program; posix_spawnp needs it to hand the child the
// environment.
extern char** environ;

namespace velmora::www::test {

int ConnectLoopback(int port, const std::string& sourceAddress, int receiveBuffer) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    // Set before connect, because the window scale TCP agrees on in the handshake depends on the
    // buffer size.
    if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (!sourceAddress.empty()) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        // The source port stays 0, so the system picks a free one.
        if (inet_pton(AF_INET, sourceAddress.c_str(), &source.sin_addr) != 1 ||
            bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            close(fd);
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    // Without this, small writes on a kept connection could wait for the peer's acknowledgement of
    // earlier ones.
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

namespace {

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection closed by
// the server into a false result instead of a SIGPIPE that would end the test program.
bool SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Bytes of the first complete reply in the buffer, 0 while incomplete.
std::size_t CompleteLength(const std::string& buffer) {
    const std::size_t end = buffer.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    const HttpReply reply = ParseReply(buffer.substr(0, end + 4));
    // A 100 reply has neither body nor Content-Length, so it ends at its blank line.
    if (reply.status == 100) return end + 4;
    const std::string length = HeaderOf(reply, "Content-Length");
    // The end of such a reply cannot be known, so the caller reads on until the peer closes or the
    // time runs out, and the reply stays incomplete.
    if (length.empty()) return 0;
    // With "HTTP/1.1 200 OK" and "Content-Length: 5" the blank line is found at 34, so the total
    // is 34 + 4 + 5 = 43 bytes.
    const std::size_t total = end + 4 + std::strtoull(length.c_str(), nullptr, 10);
    return buffer.size() >= total ? total : 0;
}

// Reads until one final reply is complete; 100 Continue replies are skipped.
HttpReply ReadReply(int fd, std::string& pending, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (const std::size_t length = CompleteLength(pending)) {
            HttpReply reply = ParseReply(pending.substr(0, length));
            pending.erase(0, length);
            // The final reply may already be in the buffer, so it is checked again before anything
            // more is received.
            if (reply.status == 100) continue;
            reply.complete = true;
            return reply;
        }
        // Taken anew on each round, so a reply that trickles in cannot stretch the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd waiter{fd, POLLIN, 0};
        if (poll(&waiter, 1, static_cast<int>(left.count())) <= 0) break;
        char chunk[65536];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        pending.append(chunk, static_cast<std::size_t>(n));
    }
    // Whatever arrived is still returned, with complete left false, so a test can look at a
    // partial reply.
    HttpReply reply = ParseReply(pending);
    pending.clear();
    return reply;
}

}  // namespace

HttpReply ParseReply(const std::string& raw) {
    HttpReply reply;
    reply.raw = raw;
    const std::size_t end = raw.find("\r\n\r\n");
    // The head keeps the line break of its last header, which HeaderOf relies on to find where
    // lines end.
    reply.head = raw.substr(0, end == std::string::npos ? raw.size() : end + 2);
    if (end != std::string::npos) reply.body = raw.substr(end + 4);
    // "HTTP/1.1 " is 9 characters long, so the status digits begin at offset 9; atoi stops at the
    // space after them. Anything else leaves the status 0.
    if (raw.rfind("HTTP/1.", 0) == 0 && raw.size() > 12) reply.status = std::atoi(raw.c_str() + 9);
    return reply;
}

// Starts at the first line break, which skips the status line. The first header with the name
// wins, and the spaces before its value are dropped.
std::string HeaderOf(const HttpReply& reply, const std::string& name) {
    std::size_t line = reply.head.find("\r\n");
    while (line != std::string::npos && line + 2 < reply.head.size()) {
        const std::size_t start = line + 2;
        const std::size_t next = reply.head.find("\r\n", start);
        const std::string text = reply.head.substr(start, next - start);
        const std::size_t colon = text.find(':');
        if (colon != std::string::npos && EqualsIgnoreCase(text.substr(0, colon), name)) {
            return text.substr(text.find_first_not_of(' ', colon + 1) == std::string::npos
                                   ? text.size()
                                   : text.find_first_not_of(' ', colon + 1));
        }
        line = next;
    }
    return {};
}

HttpReply RawExchange(int port, const std::string& request, int timeoutMs) {
    CHttpConnection connection(port);
    return connection.Exchange(request, timeoutMs);
}

HttpReply RawExchangeFrom(const std::string& sourceAddress, int port, const std::string& request, int timeoutMs) {
    CHttpConnection connection(port, sourceAddress);
    return connection.Exchange(request, timeoutMs);
}

CHttpConnection::CHttpConnection(int port, const std::string& sourceAddress)
    : m_socket(ConnectLoopback(port, sourceAddress)) {}

CHttpConnection::~CHttpConnection() {
    if (m_socket >= 0) close(m_socket);
}

HttpReply CHttpConnection::Exchange(const std::string& request, int timeoutMs) {
    // A failed connect or send gives a default reply: status 0 and not complete.
    if (m_socket < 0 || !SendAll(m_socket, request)) return {};
    return ReadReply(m_socket, m_pending, timeoutMs);
}

bool CHttpConnection::Send(const std::string& bytes) { return m_socket >= 0 && SendAll(m_socket, bytes); }

ProgramRun RunProgram(std::vector<std::string> args, bool withErrors) {
    ProgramRun run;
    int pipeFds[2];
    if (args.empty() || pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (withErrors) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    // The argument array needs writable pointers, which is why the strings are taken by value;
    // they must outlive the spawn call.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds its own write end open, read never reports the end of the output.
    close(pipeFds[1]);
    char chunk[65536];
    ssize_t n;
    // The output is drained before waitpid, since a child that fills the pipe blocks until someone
    // reads and would never exit.
    while (spawned == 0 && (n = read(pipeFds[0], chunk, sizeof chunk)) > 0) {
        run.output.append(chunk, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    // A child ended by a signal did not exit by itself, so exitCode stays -1.
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

std::string RunCurl(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"curl", "-s", "--max-time", "10"};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(std::move(all)).output;
}

}  // namespace velmora::www::test
