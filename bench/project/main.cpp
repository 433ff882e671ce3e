// Usage: bench_project [runs]
// Builds a project of 10 channels x 1 device x 1,000 device tags and 1,000
// internal variables with the configuration tool's model and writes it. Each
// run then loads the file into a fresh model, saves the model again, and lets
// a fresh runtime manager's project loader load the same file; making and
// freeing the model and the manager lie outside the timed parts. Medians of the runs; the
// goals are a model load within 2x of the runtime's and load + save under 1 s.
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "common/run_log.h"
#include "common/xml_document.h"
#include "manager/run_time_manager.h"
#include "nodes/project_model.h"
#include "plant_project.h"
#include "projectfile/project_file.h"
#include "protocol/protocol_description.h"

namespace {

using namespace velmora::tool;
using velmora::bench::Clock;
using velmora::bench::Median;
using velmora::bench::Ms;

constexpr double kGoalRatio = 2.0;
constexpr double kGoalLoadSaveMs = 1000.0;

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    velmora::SetRunLogSink(nullptr);
    SetProtocolFolder(std::filesystem::path(VELMORA_BIN_DIR) / "Protocol");
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-project-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const std::filesystem::path folder = pattern;
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    const std::filesystem::path file = folder / "plant.zvp";
    const std::filesystem::path copy = folder / "plant-saved.zvp";
    std::string error;
    if (!velmora::bench::WritePlantProject(file, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    std::vector<double> modelLoad, modelSave, runtimeLoad;
    for (int run = 0; run < runs; ++run) {
        // Both loads start alike: the runtime's loader hands freed pages back
        // to the system, so each timed load begins with them handed back.
        malloc_trim(0);
        auto model = std::make_unique<CProjectModel>();
        const auto start = Clock::now();
        velmora::CXmlDocument doc;
        if (!ParseProjectFile(file, doc, error)) return 1;
        LoadProjectXml(*model, doc);
        const auto loaded = Clock::now();
        if (!SaveProjectFile(*model, copy, error)) return 1;
        const auto saved = Clock::now();
        modelLoad.push_back(Ms(loaded - start));
        modelSave.push_back(Ms(saved - loaded));
        if (model->GetTagCount() != velmora::bench::kPlantModelTagCount) {
            std::fprintf(stderr, "model holds %d tags\n", model->GetTagCount());
            return 1;
        }
        model.reset();

        auto runtime = std::make_unique<velmora::CRunTimeManager>();
        malloc_trim(0);
        const auto runtimeStart = Clock::now();
        runtime->LoadProject(file);
        runtimeLoad.push_back(Ms(Clock::now() - runtimeStart));
        runtime.reset();
    }
    std::filesystem::remove_all(folder);

    const double load = Median(modelLoad);
    const double save = Median(modelSave);
    const double peer = Median(runtimeLoad);
    std::printf("project of %d device tags and %d variables, %d runs (medians)\n", velmora::bench::kPlantDeviceTags,
                velmora::bench::kPlantVariables, runs);
    std::printf("  model load     %8.1f ms\n", load);
    std::printf("  runtime load   %8.1f ms   (peer)\n", peer);
    std::printf("  ratio          %8.2f      (goal <= %.1f) %s\n", load / peer, kGoalRatio,
                load / peer <= kGoalRatio ? "met" : "MISSED");
    std::printf("  model save     %8.1f ms\n", save);
    std::printf("  load + save    %8.1f ms   (goal < %.0f ms) %s\n", load + save, kGoalLoadSaveMs,
                load + save < kGoalLoadSaveMs ? "met" : "MISSED");
    return 0;
}
