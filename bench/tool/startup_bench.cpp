// Usage: xvfb-run -a bench_tool_startup [runs]
// The tool's start with the plant project (10,000 device tags and 1,000
// variables) named on its command line. Each run starts this program twice
// more, each time as a fresh process: once as the tool (CConfigApp and its
// main frame as the program builds them), timed from just before the process
// is started until the frame is shown, its project tree holds every node, its
// tag view shows the selected node's rows and its status bar counts the tags;
// once for the model's bare load of the same file (a document without
// windows), timed around the load. The tool's figure is also split at the
// point where the toolkit has started (process, libraries, display open): what
// follows is the program's own start. Medians of the runs. Goals: start-up
// under 1.5 s; the program's own start at most 1.5x the bare load.
#include <signal.h>
#include <stdlib.h>

#include <wx/app.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/config_app.h"
#include "app/ui_strings.h"
#include "bench_timing.h"
#include "common/time_text.h"
#include "console/child_console.h"
#include "frame/main_frame.h"
#include "plant_project.h"
#include "protocol/protocol_description.h"

namespace {

using namespace velmora::tool;
using velmora::bench::Clock;
using velmora::bench::Median;
using velmora::bench::Ms;

constexpr double kGoalStartMs = 1500.0;
constexpr double kGoalRatio = 1.5;
constexpr auto kChildLimit = std::chrono::seconds(60);
constexpr auto kReadyLimit = std::chrono::seconds(30);
constexpr char kFigureMark[] = "figures";

// The clock's reading as a number that passes through the command line; the
// steady clock is the system's monotonic clock, the same in every process.
long long Ticks(Clock::time_point at) { return at.time_since_epoch().count(); }
Clock::time_point FromTicks(long long ticks) { return Clock::time_point(Clock::duration(ticks)); }

void ReportFigures(const std::vector<double>& figures) {
    std::printf("%s", kFigureMark);
    for (double ms : figures) std::printf(" %.3f", ms);
    std::printf("\n");
}

// The rows the tag view shows for the selected node: a device's or group's tags.
std::size_t ExpectedRows(CMainFrame& frame) {
    const auto* group = dynamic_cast<const CGroupNode*>(frame.ProjectTree().SelectedNode());
    return group ? group->Tags().GetCount() : 0;
}

// Shown, with every node in the tree, the selected node's rows and the tag count.
bool Ready(CMainFrame& frame) {
    static const wxString counted = UiFormat(IDS_TOTAL_ITEMS, {std::to_string(velmora::bench::kPlantModelTagCount)});
    return frame.IsShownOnScreen() &&
           frame.ProjectTree().GetCount() == static_cast<unsigned>(velmora::bench::kPlantNodeCount) &&
           static_cast<std::size_t>(frame.TagView().GetItemCount()) == ExpectedRows(frame) &&
           frame.GetStatusBar()->GetStatusText(CMainFrame::kPaneTagCount) == counted;
}

// The tool as the program starts it, with `file` on its command line.
int StartTool(char* program, char* file, Clock::time_point spawned) {
    velmora::SetUpLocalTimeZone();
    signal(SIGPIPE, SIG_IGN);
    auto* app = new CConfigApp(VELMORA_BIN_DIR);
    wxApp::SetInstance(app);
    int argc = 2;
    char* argv[] = {program, file, nullptr};
    const bool toolkit = wxEntryStart(argc, argv);
    const auto started = Clock::now();
    if (!toolkit || !app->CallOnInit()) {
        std::fprintf(stderr, "the tool did not start (no display? run under xvfb-run -a)\n");
        return 1;
    }
    CMainFrame& frame = *app->Frame();
    const auto deadline = Clock::now() + kReadyLimit;
    bool ready = false;
    while (!(ready = Ready(frame)) && Clock::now() < deadline) {
        app->ProcessPendingEvents();
        app->Yield(true);
        app->ProcessIdle();
    }
    const auto shown = Clock::now();
    frame.Destroy();
    app->OnExit();
    wxEntryCleanup();
    if (!ready) {
        std::fprintf(stderr, "the main frame did not show the project\n");
        return 1;
    }
    ReportFigures({Ms(shown - spawned), Ms(shown - started)});
    return 0;
}

// The document's own load of `file`, no windows.
int LoadBare(const char* file) {
    const auto start = Clock::now();
    CDoc doc(CDoc::Services{});
    if (!doc.OnOpenDocument(file)) return 1;
    const double took = Ms(Clock::now() - start);
    if (doc.Model().GetTagCount() != velmora::bench::kPlantModelTagCount) {
        std::fprintf(stderr, "the document holds %d tags\n", doc.Model().GetTagCount());
        return 1;
    }
    ReportFigures({took});
    return 0;
}

// Runs this program again with `args`; the figures it reports.
std::optional<std::vector<double>> RunChild(const std::vector<std::string>& args, std::size_t count) {
    std::vector<std::string> argv{std::filesystem::read_symlink("/proc/self/exe").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string output = velmora::client::RunConsoleCommand(argv, kChildLimit);
    const std::size_t mark = output.rfind(kFigureMark);
    if (mark == std::string::npos || (mark > 0 && output[mark - 1] != '\n')) {
        std::fprintf(stderr, "%s", output.c_str());
        return std::nullopt;
    }
    std::vector<double> figures;
    const char* text = output.c_str() + mark + sizeof kFigureMark - 1;
    for (char* end = nullptr; figures.size() < count; text = end) {
        figures.push_back(std::strtod(text, &end));
        if (end == text) return std::nullopt;
    }
    return figures;
}

int Measure(int runs) {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-startup-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const std::filesystem::path folder = pattern;
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);  // the children's profile
    const std::filesystem::path file = folder / "plant.zvp";
    std::string error;
    if (!velmora::bench::WritePlantProject(file, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    std::vector<double> starts, programs, loads;
    for (int run = 0; run < runs; ++run) {
        const auto load = RunChild({"--bare", file.string()}, 1);
        const auto start = RunChild({"--tool", std::to_string(Ticks(Clock::now())), file.string()}, 2);
        if (!load || !start) {
            std::filesystem::remove_all(folder);
            return 1;
        }
        loads.push_back((*load)[0]);
        starts.push_back((*start)[0]);
        programs.push_back((*start)[1]);
    }
    std::filesystem::remove_all(folder);

    const double start = Median(starts), program = Median(programs), load = Median(loads);
    std::printf("tool start-up with a project of %d device tags and %d variables, median of %d runs\n",
                velmora::bench::kPlantDeviceTags, velmora::bench::kPlantVariables, runs);
    std::printf("  start to shown main frame      %8.1f ms   goal < %.0f ms: %s\n", start, kGoalStartMs,
                start < kGoalStartMs ? "met" : "MISSED");
    std::printf("    of which the program's own   %8.1f ms   (after the toolkit's start)\n", program);
    std::printf("  model's bare load              %8.1f ms   (peer)\n", load);
    std::printf("  ratio start / bare load        %8.2f\n", start / load);
    std::printf("  ratio program's own / bare     %8.2f      goal <= %.1f: %s\n", program / load, kGoalRatio,
                program / load <= kGoalRatio ? "met" : "MISSED");
    return start < kGoalStartMs && program / load <= kGoalRatio ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The protocol descriptions lie beside the programs, not beside the benchmarks.
    SetProtocolFolder(std::filesystem::path(VELMORA_BIN_DIR) / "Protocol");
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--tool" && argc == 4) return StartTool(argv[0], argv[3], FromTicks(std::atoll(argv[2])));
    if (mode == "--bare" && argc == 3) return LoadBare(argv[2]);
    return Measure(argc > 1 ? std::max(1, std::atoi(argv[1])) : 5);
}
