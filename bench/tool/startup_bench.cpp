// Usage: xvfb-run -a bench_tool_startup [runs]
// The start of the shipped Velmora program with the plant project (10,000
// device tags and 1,000 variables) named on its command line, timed from just
// before the process is spawned, watched on the X display: until its first
// frame is shown, and until the frame's title names the project (the project
// is open). Beside it, in fresh processes: a bare toolkit frame of the same
// libraries (this program showing an empty frame), timed the same way, and the
// model's bare load of the same file (a document without windows), timed around
// the load. The tool's own start is the tool's time to the project's frame less
// the bare toolkit frame's. Medians of the runs. Goals: start-up under 1.5 s;
// the tool's own start at most 1.5x the bare load.
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_timing.h"
#include "console/child_console.h"
#include "document/doc.h"
#include "plant_project.h"
#include "protocol/protocol_description.h"
#include "window_watch.h"

extern char** environ;

namespace {

using namespace velmora::tool;
using velmora::bench::Clock;
using velmora::bench::Median;
using velmora::bench::Ms;

constexpr double kGoalStartMs = 1500.0;
constexpr double kGoalRatio = 1.5;
constexpr auto kChildLimit = std::chrono::seconds(60);
constexpr char kFigureMark[] = "figures";

constexpr char kBaselineTitle[] = "Toolkit baseline";

void ReportFigures(const std::vector<double>& figures) {
    std::printf("%s", kFigureMark);
    for (double ms : figures) std::printf(" %.3f", ms);
    std::printf("\n");
}

// An empty frame of the toolkit, maximized as the tool's, shown until the process is ended.
class CBaselineApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, kBaselineTitle);
        frame->Maximize();
        frame->Show();
        return true;
    }
};

int ShowBaselineFrame(int argc, char** argv) {
    wxApp::SetInstance(new CBaselineApp);
    return wxEntry(argc, argv);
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

// Spawns `argv` and times it until a window whose title passes `wanted` is
// shown, then ends it; nothing when it shows none in time.
std::optional<double> TimeToShown(CWindowWatch& watch, const std::vector<std::string>& argv,
                                  const std::function<bool(const std::string&)>& wanted) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const auto spawned = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return std::nullopt;
    const auto shown = watch.WaitForShown(pid, wanted, spawned + kChildLimit);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!shown) {
        std::fprintf(stderr, "%s showed no such window\n", args[0]);
        return std::nullopt;
    }
    return Ms(*shown - spawned);
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int Measure(int runs) {
    CWindowWatch watch;
    if (!watch.Watching()) {
        std::fprintf(stderr, "no display: run under xvfb-run -a\n");
        return 1;
    }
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
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string tool = (std::filesystem::path(VELMORA_BIN_DIR) / "Velmora").string();
    const std::string projectTitle = file.filename().string() + " - Velmora";

    std::vector<double> firstFrames, projectFrames, baselines, loads;
    bool complete = true;
    for (int run = 0; run < runs && complete; ++run) {
        const auto load = RunChild({"--bare", file.string()}, 1);
        const auto baseline =
            TimeToShown(watch, {self, "--toolkit"}, [](const std::string& title) { return title == kBaselineTitle; });
        const auto firstFrame =
            TimeToShown(watch, {tool, file.string()}, [](const std::string& title) { return EndsWith(title, " - Velmora"); });
        const auto projectFrame =
            TimeToShown(watch, {tool, file.string()}, [&](const std::string& title) { return title == projectTitle; });
        complete = load && baseline && firstFrame && projectFrame;
        if (!complete) break;
        loads.push_back((*load)[0]);
        baselines.push_back(*baseline);
        firstFrames.push_back(*firstFrame);
        projectFrames.push_back(*projectFrame);
    }
    std::filesystem::remove_all(folder);
    if (!complete) return 1;

    const double firstFrame = Median(firstFrames), projectFrame = Median(projectFrames);
    const double baseline = Median(baselines), load = Median(loads), own = projectFrame - baseline;
    std::printf("Velmora start-up with a project of %d device tags and %d variables, median of %d runs\n",
                velmora::bench::kPlantDeviceTags, velmora::bench::kPlantVariables, runs);
    std::printf("  spawn to first shown frame         %8.1f ms\n", firstFrame);
    std::printf("  spawn to the project's frame       %8.1f ms   goal < %.0f ms: %s\n", projectFrame, kGoalStartMs,
                projectFrame < kGoalStartMs ? "met" : "MISSED");
    std::printf("  spawn to a bare toolkit frame      %8.1f ms\n", baseline);
    std::printf("  the tool's own start (difference)  %8.1f ms\n", own);
    std::printf("  model's bare load                  %8.1f ms   (peer)\n", load);
    std::printf("  ratio tool's own start / bare load %8.2f      goal <= %.1f: %s\n", own / load, kGoalRatio,
                own / load <= kGoalRatio ? "met" : "MISSED");
    return projectFrame < kGoalStartMs && own / load <= kGoalRatio ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The protocol descriptions lie beside the programs, not beside the benchmarks.
    SetProtocolFolder(std::filesystem::path(VELMORA_BIN_DIR) / "Protocol");
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--toolkit") return ShowBaselineFrame(1, argv);
    if (mode == "--bare" && argc == 3) return LoadBare(argv[2]);
    return Measure(argc > 1 ? std::max(1, std::atoi(argv[1])) : 5);
}
