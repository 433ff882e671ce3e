// Usage: bench_lookup [tags] [seconds per case]
// XML-DA Read of the first 100 and the last 100 device tags of a large
// project (100,000 tags by default) through the runtime manager's lookup,
// measured in turn on one keep-alive connection, and the lookup index's size.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_project.h"
#include "soap_client.h"

using namespace velmora::bench;

namespace {

constexpr int kChannels = 10;
constexpr int kDevices = 10;

std::vector<std::string> DeviceTagNames(int tagsPerDevice, int first, int count) {
    std::vector<std::string> names;
    for (int n = first; n < first + count; ++n) {
        const int device = n / tagsPerDevice;
        names.push_back("Drv.C" + std::to_string(device / kDevices) + ".D" + std::to_string(device % kDevices) +
                        ".T" + std::to_string(n % tagsPerDevice));
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    const int total = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    const auto duration = std::chrono::milliseconds(
        static_cast<long long>(1000 * std::max(0.5, argc > 2 ? std::atof(argv[2]) : 2.0)));
    const int perDevice = total / (kChannels * kDevices);
    const int tags = perDevice * kChannels * kDevices;
    CBenchRunTime runtime(GeneratedProject(kChannels, kDevices, perDevice, 0));
    if (!runtime.Started()) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const std::string first = ReadRequest(DeviceTagNames(perDevice, 0, 100));
    const std::string last = ReadRequest(DeviceTagNames(perDevice, tags - 100, 100));
    std::printf("%d device tags, Read of 100 tags, %.1f s per case, one keep-alive connection\n", tags,
                duration.count() / 1000.0);
    Figures firstFigures;
    Figures lastFigures;
    // In turn, twice, so both see the same machine load; the better run counts.
    for (int round = 0; round < 2; ++round) {
        const Figures a = Measure(runtime.Port(), first, duration);
        const Figures b = Measure(runtime.Port(), last, duration);
        if (!a.ok || !b.ok) {
            std::fprintf(stderr, "a read failed\n");
            return 1;
        }
        if (a.perSecond > firstFigures.perSecond) firstFigures = a;
        if (b.perSecond > lastFigures.perSecond) lastFigures = b;
    }
    Print("Read of the first 100 tags", firstFigures);
    Print("Read of the last 100 tags", lastFigures);
    std::printf("%-52s %8.2fx   (goal within 1.2x: %s)\n", "first 100 / last 100",
                firstFigures.perSecond / lastFigures.perSecond,
                firstFigures.perSecond / lastFigures.perSecond <= 1.2 ? "met" : "NOT met");
    const std::size_t bytes = runtime.Manager().Tree().IndexBytes();
    std::printf("%-52s %8zu bytes, %.1f bytes per tag\n", "lookup index", bytes, static_cast<double>(bytes) / tags);
    return 0;
}
