/*
 * RunClientLoad starts one thread per connection, and each thread fills a ConnectionResult of its
 * own, so no lock is needed. The threads wait for one common start time and read until one common
 * end. After the joins the latencies are merged and sorted, and the rate and percentiles are taken
 * from them.
 */
#include "client_load.h"

#include <modbus/modbus.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Every read stays inside the first 1,000 registers.
constexpr int kServedRegisters = 1000;

struct ConnectionResult {
    std::vector<double> latencies;  // microseconds
    long long failures = 0;
};

void RunConnection(uint16_t port, int registers, Clock::time_point start, Clock::time_point end,
                   ConnectionResult& result) {
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    modbus_set_slave(ctx, 1);
    modbus_set_response_timeout(ctx, 1, 0);
    if (modbus_connect(ctx) != 0) {
        ++result.failures;
        modbus_free(ctx);
        return;
    }
    std::this_thread::sleep_until(start);
    uint16_t values[MODBUS_MAX_READ_REGISTERS];
    result.latencies.reserve(200000);
    int address = 0;
    while (Clock::now() < end) {
        const Clock::time_point sent = Clock::now();
        // A failed read leaves no latency and keeps the address, so the same block is asked for
        // again.
        if (modbus_read_registers(ctx, address, registers, values) != registers) {
            ++result.failures;
            continue;
        }
        result.latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
        // With 125 registers the start address runs from 0 to 875 and then wraps (876 % 876 = 0),
        // so the last block ends at register 999.
        address = (address + 1) % (kServedRegisters - registers + 1);
    }
    modbus_close(ctx);
    modbus_free(ctx);
}

double Percentile(std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) return 0;
    // For 150 values, 0.99 gives 148.5, cut to index 148; the minimum keeps a fraction of 1 inside
    // the vector.
    const size_t index = std::min(sorted.size() - 1, static_cast<size_t>(fraction * static_cast<double>(sorted.size())));
    return sorted[index];
}

}  // namespace

LoadResult RunClientLoad(uint16_t port, int connections, int registers, std::chrono::milliseconds duration) {
    std::vector<ConnectionResult> results(static_cast<size_t>(connections));
    // The 100 ms lead gives the threads time to connect before the measured span begins.
    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(100);
    const Clock::time_point end = start + duration;
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&, port, registers] { RunConnection(port, registers, start, end, result); });
    }
    for (auto& thread : threads) thread.join();

    LoadResult total;
    std::vector<double> latencies;
    for (const auto& result : results) {
        latencies.insert(latencies.end(), result.latencies.begin(), result.latencies.end());
        total.failures += result.failures;
    }
    std::sort(latencies.begin(), latencies.end());
    // Only successful reads have a latency, so failures do not raise the rate.
    total.requestsPerSecond = static_cast<double>(latencies.size()) / std::chrono::duration<double>(duration).count();
    total.p50Microseconds = Percentile(latencies, 0.50);
    total.p99Microseconds = Percentile(latencies, 0.99);
    return total;
}
