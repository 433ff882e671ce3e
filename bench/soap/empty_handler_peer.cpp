/*
 * Forks a child that runs civetweb on a loopback port picked by the kernel and sends the port
 * number back through a pipe. The parent's constructor blocks on that pipe, so the port is known
 * once it returns. The child then sleeps in sigwait until the destructor signals and reaps it.
 */
#include "empty_handler_peer.h"

#include <civetweb.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace velmora::bench {
namespace {

// Reads the whole body, as the SOAP methods do, then answers.
int ReadBodyAnswerOk(mg_connection* connection) {
    const mg_request_info* request = mg_get_request_info(connection);
    // A request without a length has a negative content_length; it counts as no body.
    long long left = request->content_length > 0 ? request->content_length : 0;
    char chunk[8192];
    while (left > 0) {
        const int n = mg_read(connection, chunk, sizeof chunk);
        if (n <= 0) break;
        left -= n;
    }
    static const char kReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    mg_write(connection, kReply, sizeof kReply - 1);
    return 200;
}

// The child's life: civetweb until SIGTERM; its port goes to the parent through the pipe.
[[noreturn]] void RunPeer(const www::WebServerOptions& options, int portPipe) {
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    // SIGTERM must be blocked before mg_start, or its default action could kill the process before
    // sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &terminate, nullptr);  // civetweb's threads inherit the mask
    mg_init_library(0);
    mg_callbacks callbacks;
    std::memset(&callbacks, 0, sizeof callbacks);
    callbacks.begin_request = ReadBodyAnswerOk;
    const std::string threads = std::to_string(options.workerThreads);
    const std::string requestTimeout = std::to_string(options.requestTimeoutMs);
    const std::string keepAliveTimeout = std::to_string(options.keepAliveTimeoutMs);
    const char* settings[] = {"listening_ports", "127.0.0.1:0", "enable_keep_alive", "yes", "tcp_nodelay", "1",
                              "num_threads", threads.c_str(), "request_timeout_ms", requestTimeout.c_str(),
                              "keep_alive_timeout_ms", keepAliveTimeout.c_str(), nullptr};
    mg_context* context = mg_start(&callbacks, nullptr, settings);
    int port = 0;
    mg_server_port ports[1];
    if (context && mg_get_server_ports(context, 1, ports) >= 1) port = ports[0].port;
    (void)!write(portPipe, &port, sizeof port);
    close(portPipe);
    int signal = 0;
    // When civetweb did not start, the port is 0 and the child ends at once.
    if (port != 0) sigwait(&terminate, &signal);
    if (context) mg_stop(context);
    mg_exit_library();
    // Skips the exit handlers and stdio buffers copied from the parent.
    _exit(0);
}

}  // namespace

CEmptyHandlerPeer::CEmptyHandlerPeer(const www::WebServerOptions& options) {
    int portPipe[2];
    if (pipe(portPipe) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
        close(portPipe[0]);
        RunPeer(options, portPipe[1]);
    }
    // With the parent's write end closed, a child that dies early gives end of file here, not an
    // endless read.
    close(portPipe[1]);
    if (m_pid > 0 && read(portPipe[0], &m_port, sizeof m_port) != sizeof m_port) m_port = 0;
    close(portPipe[0]);
}

CEmptyHandlerPeer::~CEmptyHandlerPeer() {
    // Also keeps kill from getting -1, which would signal every process it may reach.
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}

}  // namespace velmora::bench
