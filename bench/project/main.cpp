// Usage: bench_project [runs]
// Part 1: a project of 10 channels x 1 device x 1,000 device tags and 1,000
// internal variables, built with the configuration tool's model and written.
// Each run loads the file into a fresh model, saves the model again, and lets
// a fresh runtime manager's project loader load the same file. Goals: a model
// load within 2x of the runtime's, load + save under 1 s.
// Part 2: generated files of 10,000 device tags + 10,000 variables and of
// 100,000 + 100,000. Each run opens both with the model and with the
// runtime's loader, then pastes 10,000 copied variables into the large model
// and imports a CSV list of 10,000 new variables into it. Goals: the model's
// open of the large file within 2x of the runtime's, ten times the tags at
// most twelve times the model's open time, paste and import each under 2 s.
// Making and freeing models and managers lie outside the timed parts; medians
// of the runs, with the spread.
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
#include "exchange/csv_exchange.h"
#include "exchange/node_tag_target.h"
#include "exchange/tag_clipboard.h"
#include "large_project.h"
#include "log/event_log.h"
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
constexpr double kGoalScaling = 12.0;
constexpr double kGoalBulkMs = 2000.0;
constexpr int kSmallTags = 10000;
constexpr int kLargeTags = 100000;
constexpr int kBulkTags = 10000;

struct Series {
    std::vector<double> values;
    double Median() const { return velmora::bench::Median(values); }
    double Min() const { return *std::ranges::min_element(values); }
    double Max() const { return *std::ranges::max_element(values); }
};

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

void PrintSeries(const char* what, const Series& s, const char* note = "") {
    std::printf("  %-28s %9.1f ms  (%.1f-%.1f) %s\n", what, s.Median(), s.Min(), s.Max(), note);
}

// The model's open of the file: parse and load.
std::unique_ptr<CProjectModel> OpenModel(const std::filesystem::path& file, double& ms) {
    auto model = std::make_unique<CProjectModel>();
    std::string error;
    malloc_trim(0);
    const auto start = Clock::now();
    velmora::CXmlDocument doc;
    if (!ParseProjectFile(file, doc, error)) std::exit(1);
    LoadProjectXml(*model, doc);
    ms = Ms(Clock::now() - start);
    return model;
}

double RuntimeLoad(const std::filesystem::path& file) {
    auto runtime = std::make_unique<velmora::CRunTimeManager>();
    malloc_trim(0);
    const auto start = Clock::now();
    runtime->LoadProject(file);
    const double ms = Ms(Clock::now() - start);
    runtime.reset();
    return ms;
}

int PlantProject(const std::filesystem::path& folder, int runs) {
    const std::filesystem::path file = folder / "plant.zvp";
    const std::filesystem::path copy = folder / "plant-saved.zvp";
    std::string error;
    if (!velmora::bench::WritePlantProject(file, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<double> modelLoad, modelSave, runtimeLoad;
    for (int run = 0; run < runs; ++run) {
        double load = 0;
        std::unique_ptr<CProjectModel> model = OpenModel(file, load);
        const auto loaded = Clock::now();
        if (!SaveProjectFile(*model, copy, error)) return 1;
        modelSave.push_back(Ms(Clock::now() - loaded));
        modelLoad.push_back(load);
        if (model->GetTagCount() != velmora::bench::kPlantModelTagCount) {
            std::fprintf(stderr, "model holds %d tags\n", model->GetTagCount());
            return 1;
        }
        model.reset();
        runtimeLoad.push_back(RuntimeLoad(file));
    }
    const double load = Median(modelLoad);
    const double save = Median(modelSave);
    const double peer = Median(runtimeLoad);
    std::printf("project of %d device tags and %d variables, %d runs (medians)\n", velmora::bench::kPlantDeviceTags,
                velmora::bench::kPlantVariables, runs);
    std::printf("  model load     %8.1f ms\n", load);
    std::printf("  runtime load   %8.1f ms   (peer)\n", peer);
    std::printf("  ratio          %8.2f      (goal <= %.1f) %s\n", load / peer, kGoalRatio, Verdict(load / peer <= kGoalRatio));
    std::printf("  model save     %8.1f ms\n", save);
    std::printf("  load + save    %8.1f ms   (goal < %.0f ms) %s\n", load + save, kGoalLoadSaveMs,
                Verdict(load + save < kGoalLoadSaveMs));
    return 0;
}

int LargeProjects(const std::filesystem::path& folder, int runs) {
    const std::filesystem::path small = folder / "small.zvp";
    const std::filesystem::path large = folder / "large.zvp";
    const std::filesystem::path list = folder / "variables.csv";
    std::string error;
    if (!velmora::bench::WriteLargeProject(small, kSmallTags, kSmallTags, error) ||
        !velmora::bench::WriteLargeProject(large, kLargeTags, kLargeTags, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The imported list: new variables of a station of their own.
    {
        std::vector<std::unique_ptr<CTagItem>> fresh = velmora::bench::NewVariables("New_", kBulkTags, 200);
        std::vector<const CTagItem*> rows;
        for (const auto& tag : fresh) rows.push_back(tag.get());
        if (!ExportVariablesCsv(list, rows)) return 1;
    }

    Series smallOpen, largeOpen, smallPeer, largePeer, paste, import;
    for (int run = 0; run < runs; ++run) {
        double ms = 0;
        OpenModel(small, ms);
        smallOpen.values.push_back(ms);
        smallPeer.values.push_back(RuntimeLoad(small));
        largePeer.values.push_back(RuntimeLoad(large));

        // Paste: the first station's variables copied and pasted into their own list.
        std::unique_ptr<CProjectModel> model = OpenModel(large, ms);
        largeOpen.values.push_back(ms);
        if (model->GetTagCount() != 2 * kLargeTags + kLargeTags / velmora::bench::kLargeTagsPerDevice) {
            std::fprintf(stderr, "model holds %d tags\n", model->GetTagCount());
            return 1;
        }
        std::vector<const CTagItem*> copied;
        for (const CTagItem* tag : model->Variables().Tags()) {
            if (tag->ModbusID == velmora::bench::kLargeFirstVariableStation) copied.push_back(tag);
        }
        copied.resize(std::min<std::size_t>(copied.size(), kBulkTags));
        const std::string block = CopyTags(copied);
        CNodeTagTarget pasteTarget(model->Variables());
        auto start = Clock::now();
        const std::size_t pasted = PasteTags(block, pasteTarget).size();
        paste.values.push_back(Ms(Clock::now() - start));

        CNodeTagTarget importTarget(model->Variables());
        start = Clock::now();
        const CsvImportResult imported = ImportVariablesCsv(list, importTarget);
        import.values.push_back(Ms(Clock::now() - start));
        if (pasted != kBulkTags || imported != CsvImportResult::Imported ||
            importTarget.AddedTags().size() != static_cast<std::size_t>(kBulkTags)) {
            std::fprintf(stderr, "pasted %zu, imported %zu\n", pasted, importTarget.AddedTags().size());
            return 1;
        }
    }

    const double ratio = largeOpen.Median() / largePeer.Median();
    const double scaling = largeOpen.Median() / smallOpen.Median();
    std::printf("generated projects: %d + %d and %d + %d device tags + variables, %d runs (median, min-max)\n",
                kSmallTags, kSmallTags, kLargeTags, kLargeTags, runs);
    PrintSeries("model open, small", smallOpen);
    PrintSeries("runtime load, small", smallPeer, "(peer)");
    PrintSeries("model open, large", largeOpen);
    PrintSeries("runtime load, large", largePeer, "(peer)");
    std::printf("  large: model / runtime       %6.2f      (goal <= %.1f) %s\n", ratio, kGoalRatio,
                Verdict(ratio <= kGoalRatio));
    std::printf("  model open: large / small    %6.2f      (goal <= %.1f) %s   (runtime: %.2f)\n", scaling,
                kGoalScaling, Verdict(scaling <= kGoalScaling), largePeer.Median() / smallPeer.Median());
    PrintSeries("paste 10,000 variables", paste, Verdict(paste.Median() < kGoalBulkMs));
    PrintSeries("import 10,000 variables", import, Verdict(import.Median() < kGoalBulkMs));
    std::printf("  (goal for paste and import: < %.0f ms each)\n", kGoalBulkMs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    velmora::SetRunLogSink(nullptr);
    SetEventSink(nullptr);
    SetProtocolFolder(std::filesystem::path(VELMORA_BIN_DIR) / "Protocol");
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-project-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const std::filesystem::path folder = pattern;
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    const int result = PlantProject(folder, runs) != 0 ? 1 : LargeProjects(folder, runs);
    std::filesystem::remove_all(folder);
    return result;
}
