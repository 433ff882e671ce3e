// bench_monitor [passes]: the real VelmoraRunTime with 1,000 memory tags; one
// pass reads every tag in Read requests of 51 items, one connection per
// request as the tool makes them. Ours: the tool's client (request built,
// reply read and parsed). Peer: the curl program sending the same request
// bodies with the same SOAPAction in one process (replies to /dev/null).
// Each side runs twice, alternately; prints values/s and the ratio.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calls/soap_calls.h"
#include "monitor/monitor_polls.h"
#include "transport/request_block.h"
#include "support/runtime_process.h"

// posix_spawnp takes the environment as an argument; this passes the benchmark's own on to curl.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace velmora::client;

constexpr int kTags = 1000;
constexpr int kRounds = 2;
// Used both as the line given to Start and as the prefix behind which main parses the port, so it
// must match the runtime's output exactly.
constexpr const char* kWebListeningLine = "Web server listening on port ";

// Tag W<n> gets the value n and the register n. Batches builds the same names, so the prefix and
// the count must agree in both places.
std::string Project(int modbusPort) {
    std::string tags;
    for (int i = 1; i <= kTags; ++i) {
        const std::string n = std::to_string(i);
        tags += "<Tag ItemID=\"W" + n + "\" DataType=\"2\" Value=\"" + std::to_string(i) +
                "\" ModbusID=\"1\" ModbusType=\"3\" ModbusAddr=\"" + n + "\"/>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVZ Version=\"1\" Port=\"" + std::to_string(modbusPort) +
           "\" WhichPort=\"2\"><Vars>" + tags + "</Vars><JSs/></KVZ>\n";
}

// Cuts the tag names into requests of at most kMaxReadBatch: with 51 items the batches start at 1,
// 52, 103 and so on, and the 20th starts at 970 and holds the last 31 names.
std::vector<std::vector<std::string>> Batches() {
    std::vector<std::vector<std::string>> batches;
    for (int first = 1; first <= kTags; first += static_cast<int>(kMaxReadBatch)) {
        std::vector<std::string> batch;
        for (int i = first; i < first + static_cast<int>(kMaxReadBatch) && i <= kTags; ++i) {
            std::string name = "W";
            name += std::to_string(i);
            batch.push_back(std::move(name));
        }
        batches.push_back(std::move(batch));
    }
    return batches;
}

// Values per second read by the client; -1 when a call failed or came back short.
double RunOurs(const SoapCall& call, const std::vector<std::vector<std::string>>& batches, int passes) {
    const auto start = Clock::now();
    long long values = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (const std::vector<std::string>& batch : batches) {
            CReadResponse response;
            // One bad batch voids the whole run, because the curl side is credited with every tag
            // and a partial count could not be compared with it.
            if (CallRead(call, TagValuesRequest(batch), response) != SoapResult::kOk ||
                response.items.size() != batch.size() || response.items.back().quality != kQualityGood) {
                return -1;
            }
            values += static_cast<long long>(response.items.size());
        }
    }
    return static_cast<double>(values) / std::chrono::duration<double>(Clock::now() - start).count();
}

// A curl config that posts every batch body once per pass, each on its own connection.
std::filesystem::path WriteCurlConfig(const std::filesystem::path& folder, const std::string& url,
                                      const std::vector<std::vector<std::string>>& batches, int passes) {
    std::vector<std::filesystem::path> bodies;
    for (std::size_t i = 0; i < batches.size(); ++i) {
        bodies.push_back(folder / ("body" + std::to_string(i) + ".xml"));
        // The temporary stream closes at the end of the statement, so the body is complete on disk
        // before curl reads it.
        std::ofstream(bodies.back(), std::ios::binary) << TagValuesRequest(batches[i]).Build();
    }
    const std::filesystem::path config = folder / "curl.cfg";
    std::ofstream out(config);
    bool first = true;
    // With 20 batches and the default 20 passes the config lists 400 requests, all sent by one
    // curl process.
    for (int pass = 0; pass < passes; ++pass) {
        for (const std::filesystem::path& body : bodies) {
            // `next` resets curl's per-request options, so it stands between two requests and each
            // block repeats its URL, headers and body.
            if (!first) out << "next\n";
            first = false;
            // `fail` makes curl treat an HTTP error status as an error. A header with nothing
            // behind its colon keeps curl from sending its own default for that name.
            out << "url = \"" << url << "\"\noutput = \"/dev/null\"\nsilent\nfail\n"
                << "header = \"SOAPAction: \\\"" << kXmlDaNamespace << "Read\\\"\"\n"
                << "header = \"Connection: close\"\nheader = \"Content-Type:\"\nheader = \"Expect:\"\n"
                << "data-binary = \"@" << body.string() << "\"\n";
        }
    }
    return config;
}

// Times one curl process from spawn to exit, so its start and the parsing of the config count
// towards its figure; -1 when it cannot be spawned or does not exit with 0.
double RunCurl(const std::filesystem::path& config, int passes) {
    std::string program = "curl";
    std::string option = "--config";
    std::string file = config.string();
    // argv needs writable, null-terminated words, so they live in local strings that last until
    // the child has been waited for.
    char* argv[] = {program.data(), option.data(), file.data(), nullptr};
    const auto start = Clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    // Replies are not counted here; an exit code of 0 credits all tags. 20 passes are 20,000
    // values, which over 2 s gives 10,000 values/s.
    return static_cast<double>(kTags) * passes / std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    velmora::testing::CRunTimeProcess runtime;
    runtime.WriteProject(Project(velmora::testing::PickFreePort()));
    runtime.SetRunTimeSetting("WebServer", "Port", std::to_string(velmora::testing::PickFreePort()));
    runtime.SetRunTimeSetting("WebServer", "BindAddress", "127.0.0.1");
    if (!runtime.Start(kWebListeningLine)) {
        std::fprintf(stderr, "the runtime did not start:\n%s\n", runtime.Output().c_str());
        return 1;
    }
    const std::string output = runtime.Output();
    // The runtime's own output tells the port: atoi starts right behind the prefix and stops at
    // the first character that is not a digit.
    const int port = std::atoi(output.c_str() + output.find(kWebListeningLine) + std::string(kWebListeningLine).size());
    const SoapCall call = ModeCall({false, 0, "127.0.0.1", static_cast<uint16_t>(port)});
    const auto batches = Batches();
    // The bodies and the config are written once, outside the timed spans, and serve every round.
    const std::filesystem::path config = WriteCurlConfig(runtime.Folder(), call.url, batches, passes);

    double ours = 0;
    double curl = 0;
    for (int round = 0; round < kRounds; ++round) {
        const double oursRun = RunOurs(call, batches, passes);
        const double curlRun = RunCurl(config, passes);
        // A rate of -1 would spoil the means, so a failure on either side ends the benchmark.
        if (oursRun < 0 || curlRun < 0) {
            std::fprintf(stderr, "a run failed (ours %.0f, curl %.0f)\n%s\n", oursRun, curlRun, runtime.Output().c_str());
            return 1;
        }
        // Each round adds its share of the mean: 8,000 and 9,000 values/s give 4,000 + 4,500 =
        // 8,500.
        ours += oursRun / kRounds;
        curl += curlRun / kRounds;
    }
    std::printf("Read of %d tags in requests of %zu items, %d passes, one connection per request\n", kTags,
                kMaxReadBatch, passes);
    std::printf("%-28s %12s\n", "", "values/s");
    std::printf("%-28s %12.0f\n", "tool client (ours)", ours);
    std::printf("%-28s %12.0f\n", "curl program (peer)", curl);
    std::printf("%-28s %11.2fx  (goal >= 0.8x)\n", "ratio ours/curl", ours / curl);
    runtime.Terminate();
    return 0;
}
