/*
 * Forks a child that runs the given serve function and sends its bound port back through a pipe,
 * while the parent blocks until the port arrives or the pipe closes.
 */
#include "server_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "threaded_reference_server.h"

pid_t StartServerProcess(const ServeInChild& serve, uint16_t& port) {
    port = 0;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        serve([&pipeFds](uint16_t bound) {
            (void)!write(pipeFds[1], &bound, sizeof bound);
            close(pipeFds[1]);
        });
        // _exit skips the exit handlers and stdio buffers copied from the parent.
        _exit(0);
    }
    // With its own write end open, the parent's read would never see the end of the pipe when the
    // child exits unreported.
    close(pipeFds[1]);
    if (pid < 0 || read(pipeFds[0], &port, sizeof port) != sizeof port) port = 0;
    close(pipeFds[0]);
    return pid;
}

pid_t StartLibmodbusServerProcess(int registers, uint16_t& port) {
    return StartServerProcess(
        [registers](const auto& report) {
            ThreadedReferenceServer server(registers);
            report(server.Listening() ? server.Port() : 0);
            if (server.Listening()) server.Serve();
        },
        port);
}

void StopServerProcess(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}
