#pragma once
// A Modbus TCP server in a child process of its own, so that its CPU time is
// its own. Fork before the benchmark starts any thread.
#include <sys/types.h>

#include <cstdint>
#include <functional>

// In the child, `serve(report)` starts a server, reports its port (0: it did
// not start) and serves until the process is ended. Answers the child's pid
// (-1 on failure) and its port in `port` (0 when it did not start).
using ServeInChild = std::function<void(const std::function<void(uint16_t port)>& report)>;
pid_t StartServerProcess(const ServeInChild& serve, uint16_t& port);

// The libmodbus server with one thread per connection serving holding
// registers 0 to registers - 1, each holding its own address.
pid_t StartLibmodbusServerProcess(int registers, uint16_t& port);

// Ends a server process started above and waits for it.
void StopServerProcess(pid_t pid);
