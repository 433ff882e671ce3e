#pragma once
// Two Modbus TCP servers, each in a process of its own, under the same
// libmodbus client load (function 3 with 10 and 125 registers over 1 and 16
// connections), measured alternately round by round; one table row per case
// with requests/s, server CPU time per request (from /proc/<pid>/stat), p99
// latency, the ratios ours / peer, and the client's CPU time per request.
#include <sys/types.h>

#include <chrono>
#include <cstdint>

struct ServerUnderLoad {
    pid_t pid = -1;
    uint16_t port = 0;
};

// False when any request failed.
bool CompareServers(const ServerUnderLoad& ours, const ServerUnderLoad& peer, int rounds,
                    std::chrono::milliseconds duration);
