/*
 * CompareServers walks a grid of register and connection counts; in each case a round measures
 * ours and then the peer, and Add folds the runs into means. Measure reads the CPU time of the
 * server and of this process before and after one client load and spreads the differences over the
 * completed requests. A Figures object holds either one run or the growing mean of a case. A
 * failed request makes the answer false, but the table is still completed.
 */
#include "server_comparison.h"

#include <unistd.h>

#include <cstdio>

#include "client_load.h"
#include "process_cpu.h"

namespace {

struct Figures {
    double requestsPerSecond = 0;
    double cpuMicrosecondsPerRequest = 0;
    double clientCpuMicrosecondsPerRequest = 0;  // this process: the client threads
    double p99Microseconds = 0;
    long long failures = 0;
};

Figures Measure(const ServerUnderLoad& server, int connections, int registers, std::chrono::milliseconds duration) {
    // The CPU readings enclose the whole load, connecting included, and count in clock ticks, so
    // short runs give coarse figures.
    const double cpuBefore = ProcessCpuSeconds(server.pid);
    const double clientCpuBefore = ProcessCpuSeconds(getpid());
    const LoadResult load = RunClientLoad(server.port, connections, registers, duration);
    const double cpu = ProcessCpuSeconds(server.pid) - cpuBefore;
    const double clientCpu = ProcessCpuSeconds(getpid()) - clientCpuBefore;
    // The count is recovered from the rate: 20,000 requests/s over 3 s is 60,000 requests, and 1.2
    // s of CPU time is then 20 us each.
    const double requests = load.requestsPerSecond * std::chrono::duration<double>(duration).count();
    const auto perRequest = [requests](double seconds) { return requests > 0 ? seconds * 1e6 / requests : 0; };
    return {load.requestsPerSecond, perRequest(cpu), perRequest(clientCpu), load.p99Microseconds, load.failures};
}

// The mean of the rounds.
void Add(Figures& total, const Figures& run, int rounds) {
    // Each run adds its share, so `rounds` must equal the number of calls: with 2 rounds, 900 and
    // 1,100 add up as 450 + 550 = 1,000.
    total.requestsPerSecond += run.requestsPerSecond / rounds;
    total.cpuMicrosecondsPerRequest += run.cpuMicrosecondsPerRequest / rounds;
    total.clientCpuMicrosecondsPerRequest += run.clientCpuMicrosecondsPerRequest / rounds;
    total.p99Microseconds += run.p99Microseconds / rounds;
    // Failures stay a plain sum, so that a single one is not lost in a mean.
    total.failures += run.failures;
}

// A peer figure of 0 gives the ratio 0 instead of a division by zero.
double Ratio(double ours, double peer) { return peer > 0 ? ours / peer : 0; }

}  // namespace

bool CompareServers(const ServerUnderLoad& ours, const ServerUnderLoad& peer, int rounds,
                    std::chrono::milliseconds duration) {
    std::printf("%.1f s per run, %d rounds of ours then the peer, means; CPU from /proc/<pid>/stat\n",
                std::chrono::duration<double>(duration).count(), rounds);
    std::printf("%-9s %-11s %11s %11s %11s %11s %9s %9s %7s %7s %17s\n", "registers", "connections", "ours req/s",
                "peer req/s", "ours CPU us", "peer CPU us", "ours p99", "peer p99", "req/s", "CPU/req",
                "client CPU us o/p");
    bool complete = true;
    for (const int registers : {10, 125}) {
        for (const int connections : {1, 16}) {
            Figures our;
            Figures their;
            for (int round = 0; round < rounds; ++round) {
                // Taking turns within a round spreads a slow drift of the machine's load over both
                // servers.
                Add(our, Measure(ours, connections, registers, duration), rounds);
                Add(their, Measure(peer, connections, registers, duration), rounds);
            }
            complete = complete && our.failures == 0 && their.failures == 0;
            std::printf("%-9d %-11d %11.0f %11.0f %11.2f %11.2f %9.1f %9.1f %6.2fx %6.2fx %8.2f/%-8.2f\n", registers,
                        connections, our.requestsPerSecond, their.requestsPerSecond, our.cpuMicrosecondsPerRequest,
                        their.cpuMicrosecondsPerRequest, our.p99Microseconds, their.p99Microseconds,
                        Ratio(our.requestsPerSecond, their.requestsPerSecond),
                        Ratio(our.cpuMicrosecondsPerRequest, their.cpuMicrosecondsPerRequest),
                        our.clientCpuMicrosecondsPerRequest, their.clientCpuMicrosecondsPerRequest);
            if (our.failures + their.failures > 0) {
                std::printf("  failed requests: ours %lld, peer %lld\n", our.failures, their.failures);
            }
        }
    }
    return complete;
}
