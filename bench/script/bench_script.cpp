// bench_script [--seconds N] [--runs N] [--rows N]
//   Resident memory of the real runtime with a 10 ms cyclic script for N seconds
//   (default 60) beside the same project without scripts; the cost of one run of
//   a five-call script beside the way before (a fresh global and a compile per
//   run); history rows per second written into a keyed DataLog.db.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench_host.h"
#include "database/db_job_worker.h"
#include "database/db_jobs.h"
#include "database/database_schema.h"
#include "database/sqlite_access.h"
#include "jsengine/js_platform.h"
#include "memory_use.h"
#include "run_cost.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace velmora::bench;

constexpr int kCyclicIntervalMs = 10;
// Upper limit for the difference between the two runtimes at the end, not for either one's total.
constexpr double kMemoryGoalMb = 16;
constexpr double kRunGoalUs = 100;
// The way before fails once about 500 globals pile up: stay below.
constexpr int kFreshGlobalRuns = 400;

struct Options {
    int seconds = 60;
    int runs = 2000;
    int rows = 100000;
};

// Options come in pairs of name and number. atoi gives 0 for text that is no number, so such
// values are refused together with zero and negative ones.
bool ReadOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const int value = std::atoi(argv[i + 1]);
        if (value <= 0) return false;
        if (std::strcmp(argv[i], "--seconds") == 0) {
            options.seconds = value;
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            options.runs = value;
        } else if (std::strcmp(argv[i], "--rows") == 0) {
            options.rows = value;
        } else {
            return false;
        }
    }
    // A name without a value is skipped by the loop and caught here: "--runs" alone makes argc 2,
    // which is even, while "--runs 500" makes it 3.
    return argc % 2 == 1;
}

// Gives -1 when the database cannot be created. The time includes starting the worker and queueing
// the jobs as well as the writing.
double RowsPerSecond(int rows, const std::filesystem::path& folder) {
    const std::string key = "k3v9p2m6";
    if (velmora::CreateHistoryDatabase(folder / "DataLog.db", key) != 0) return -1;
    velmora::CSqliteAccess database(folder, [&] { return key; }, static_cast<size_t>(rows));
    velmora::CDbJobWorker worker(database);
    const auto start = Clock::now();
    worker.Start();
    // The rows cycle through 100 tag names with values rising by 0.5 and one fixed time text, so
    // row 103 is Tag3 with 51.5.
    for (int i = 0; i < rows; ++i) {
        database.QueueJob(std::make_unique<velmora::CHistoryInsertJob>(
            velmora::HistorySample{"Channel1.Device1.Tag" + std::to_string(i % 100), 6, std::to_string(i * 0.5), 192,
                                   "2024-03-05 08:30:00"}));
    }
    worker.Stop();  // writes what is still queued
    // Read only after Stop has returned, so that the rows still queued at the end of the loop
    // count in the time.
    const std::chrono::duration<double> took = Clock::now() - start;
    return rows / took.count();
}

double Mb(long kb) { return kb / 1024.0; }

void PrintMemory(const Options& options) {
    std::printf("resident memory, %d ms cyclic script for %d s, beside the same project without scripts:\n",
                kCyclicIntervalMs, options.seconds);
    const ScriptMemoryFigures f = MeasureScriptMemory(std::chrono::seconds(options.seconds), kCyclicIntervalMs);
    std::printf("  at start: with script %.1f MB, without %.1f MB\n", Mb(f.withScript.startKb),
                Mb(f.withoutScripts.startKb));
    // What both runtimes need for the same project cancels out, and the rest is the cost of
    // running the script: 40,960 kB beside 30,720 kB gives 10 MB, within the goal.
    const double difference = Mb(f.withScript.endKb - f.withoutScripts.endKb);
    std::printf("  at end:   with script %.1f MB, without %.1f MB, difference %.1f MB (goal <= %.0f MB: %s)\n",
                Mb(f.withScript.endKb), Mb(f.withoutScripts.endKb), difference, kMemoryGoalMb,
                difference <= kMemoryGoalMb ? "met" : "MISSED");
    std::printf("  script runs seen by a Modbus master: %d\n", f.scriptRuns);
}

void PrintRunCost(const Options& options) {
    const RunCost ours = SharedContextRunCost(kFiveCallScript, options.runs);
    // By default this makes 400 runs against 2,000 for the shared context. Both figures are
    // averages per run, so they stay comparable.
    const RunCost before = FreshGlobalRunCost(kFiveCallScript, std::min(options.runs, kFreshGlobalRuns));
    std::printf("one run of a five-call script:\n");
    std::printf("  shared context, compiled once: %.1f us (%d runs, %d failed; goal <= %.0f us: %s)\n",
                ours.microseconds, ours.runs, ours.failures, kRunGoalUs,
                ours.microseconds <= kRunGoalUs ? "met" : "MISSED");
    std::printf("  fresh global, compiled per run: %.1f us (%d runs, %d failed)\n", before.microseconds, before.runs,
                before.failures);
    // Above 1 the shared context is the faster: 2,000 us against 50 us prints 40.0x.
    std::printf("  ratio: %.1fx faster\n", before.microseconds / ours.microseconds);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    // The options are checked first, so a wrong call leaves no folder behind. mkdtemp writes the
    // final name into the string itself, which is why the path is taken from it only afterwards.
    if (!ReadOptions(argc, argv, options) || mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "usage: bench_script [--seconds N] [--runs N] [--rows N]\n");
        return 2;
    }
    const std::filesystem::path folder = pattern;

    PrintRunCost(options);
    std::printf("history rows into DataLog.db: %.0f rows/s (%d rows)\n", RowsPerSecond(options.rows, folder),
                options.rows);
    PrintMemory(options);
    std::filesystem::remove_all(folder);
    // SpiderMonkey may be shut down only once its contexts are gone; the script threads of
    // PrintRunCost have ended with theirs by now.
    velmora::ShutdownJsPlatform();
    // A missed goal is only printed and does not change the exit code.
    return 0;
}
