#pragma once
// A load of libmodbus TCP masters, each on its own connection and thread,
// reading holding registers of unit 1 back to back for a fixed time, at start
// addresses that walk through registers 0-999.
#include <chrono>
#include <cstdint>

struct LoadResult {
    double requestsPerSecond = 0;
    double p50Microseconds = 0;
    double p99Microseconds = 0;
    long long failures = 0;
};

LoadResult RunClientLoad(uint16_t port, int connections, int registers, std::chrono::milliseconds duration);
