// Usage: bench_soap [seconds per round]
// XML-DA Read over HTTP from the real VelmoraRunTime program (its own folder
// and profile, a free loopback port) beside an empty civetweb handler in a
// process of its own with the same worker and time-out settings that reads
// the same POST. The same keep-alive client measures both in alternating
// rounds; the figures are the requests of all rounds over their time.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_project.h"
#include "empty_handler_peer.h"
#include "soap_client.h"
#include "support/runtime_process.h"
#include "web/web_server_thread.h"

using namespace velmora::bench;

namespace {

constexpr int kRounds = 2;
// The runtime's line once its web port is bound.
constexpr const char* kWebListeningLine = "Web server listening on port ";

std::vector<std::string> MemoryNames(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name = "M";  // appended, not "M" + ...: GCC 12 warns wrongly on that form
        name += std::to_string(i);
        names.push_back(std::move(name));
    }
    return names;
}

struct Case {
    const char* name;
    int items;
    int connections;
    double goal;  // ours / peer at least
};

const Case kCases[] = {
    {"Read 1 item, 1 connection", 1, 1, 0.0},
    {"Read 100 items, 1 connection", 100, 1, 0.0},
    {"Read 1 item, 16 connections", 1, 16, 0.7},
    {"Read 100 items, 16 connections", 100, 16, 0.5},
};

// Requests per second over several rounds: their requests over their time.
struct Tally {
    double requests = 0;
    double seconds = 0;
    double PerSecond() const { return seconds > 0 ? requests / seconds : 0; }
};

bool AddRound(Tally& tally, const Figures& figures, double seconds) {
    if (!figures.ok) return false;
    tally.requests += figures.perSecond * seconds;
    tally.seconds += seconds;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes, also into a file
    const double seconds = std::max(3.0, argc > 1 ? std::atof(argv[1]) : 3.0);
    const auto duration = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    const velmora::www::WebServerOptions settings;

    // Forked before any thread exists.
    CEmptyHandlerPeer peer(settings);
    velmora::testing::CRunTimeProcess runtime;
    runtime.WriteProject(GeneratedProject(1, 1, 100, 100));
    runtime.SetRunTimeSetting(velmora::www::kWebServerSection, velmora::www::kBindAddressSetting, "127.0.0.1");
    runtime.SetRunTimeSetting(velmora::www::kWebServerSection, velmora::www::kWorkerThreadsSetting,
                              std::to_string(settings.workerThreads));
    runtime.SetRunTimeSetting(velmora::www::kWebServerSection, velmora::www::kRequestTimeoutSetting,
                              std::to_string(settings.requestTimeoutMs));
    runtime.SetRunTimeSetting(velmora::www::kWebServerSection, velmora::www::kKeepAliveTimeoutSetting,
                              std::to_string(settings.keepAliveTimeoutMs));
    if (peer.Port() == 0 || !runtime.Start(kWebListeningLine)) {
        std::fprintf(stderr, "a server did not start:\n%s\n", runtime.Output().c_str());
        return 1;
    }
    const int port = runtime.WebPort();

    std::printf("VelmoraRunTime (pid %d) beside an empty civetweb handler (pid %d): %d workers, time-outs %d/%d ms,\n"
                "keep-alive, %d alternating rounds of %.1f s per server and case\n",
                static_cast<int>(runtime.Pid()), static_cast<int>(peer.Pid()), settings.workerThreads,
                settings.requestTimeoutMs, settings.keepAliveTimeoutMs, kRounds, seconds);
    std::printf("%-34s %12s %12s %8s %6s\n", "case", "ours req/s", "peer req/s", "ratio", "goal");
    bool complete = true;
    for (const Case& c : kCases) {
        const std::string request = ReadRequest(MemoryNames(c.items));
        Tally ours;
        Tally theirs;
        for (int round = 0; round < kRounds; ++round) {
            complete = AddRound(ours, Measure(port, request, duration, c.connections), seconds) && complete;
            complete = AddRound(theirs, Measure(peer.Port(), request, duration, c.connections), seconds) && complete;
        }
        const double ratio = theirs.PerSecond() > 0 ? ours.PerSecond() / theirs.PerSecond() : 0;
        std::printf("%-34s %12.0f %12.0f %7.2fx", c.name, ours.PerSecond(), theirs.PerSecond(), ratio);
        if (c.goal > 0) std::printf(" %5.1fx %s", c.goal, ratio >= c.goal ? "met" : "NOT met");
        std::printf("\n");
    }
    if (!complete) std::printf("some requests failed\n");
    return complete ? 0 : 1;
}
