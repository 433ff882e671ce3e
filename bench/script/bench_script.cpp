// bench_script [runs] [rows]: mean cost of one script run on the script thread,
// and history rows per second written by the database worker into a keyed DataLog.db.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>

#include "database/db_job_worker.h"
#include "database/db_jobs.h"
#include "database/history_schema.h"
#include "database/sqlite_access.h"
#include "script/js_platform.h"
#include "script/js_thread_context.h"
#include "script/script_clock.h"
#include "script/script_function_set.h"
#include "script/script_host.h"
#include "script/script_run_env.h"
#include "script/script_thread.h"

namespace {

using Clock = std::chrono::steady_clock;
using velmora::ScriptTagState;

// One memory tag "a" that scripts read and set.
class BenchHost final : public velmora::IScriptHost {
public:
    std::optional<ScriptTagState> ReadTag(const std::string&) override { return m_tag; }
    bool SetTagValue(const std::string&, const std::string& text) override {
        m_tag.valueText = text;
        return true;
    }
    void StoreMemoryValue(const std::string&, const std::string& text) override { m_tag.valueText = text; }
    size_t PendingCommands() override { return 0; }
    void QueueValueWrite(const std::string&, const std::string&) override {}
    void SaveToHistory(const std::string&) override {}
    bool HasInitialValue(const std::string&) override { return false; }

private:
    ScriptTagState m_tag{true, 5, 192, "0", 0};
};

double MicrosecondsPerRun(int runs) {
    const std::string text =
        "var n = Number(ReadFromTag('a')) + 1; SetTagValue('a', n); var t = GetTimeStr(true);"
        " if (GetTagQuality('a') != 192) alert('bad');";
    BenchHost host;
    velmora::CSystemScriptClock clock;
    std::promise<double> result;
    velmora::CScriptThread thread;
    thread.Start([&](velmora::CStopSignal& stop) {
        if (!velmora::AcquireJsPlatform()) {
            result.set_value(-1);
            return;
        }
        velmora::CJsThreadContext context(velmora::CScriptThread::kStackSize);
        velmora::ScriptRunEnv env{host, clock, stop};
        const auto functions = velmora::StandardScriptFunctions();
        context.Run(text, functions, env, velmora::PrintScriptError);  // warm-up
        const auto start = Clock::now();
        for (int i = 0; i < runs; ++i) context.Run(text, functions, env, velmora::PrintScriptError);
        const std::chrono::duration<double, std::micro> took = Clock::now() - start;
        result.set_value(took.count() / runs);
    });
    const double perRun = result.get_future().get();
    thread.Stop();
    return perRun;
}

double RowsPerSecond(int rows, const std::filesystem::path& folder) {
    const std::string key = "k3v9p2m6";
    if (velmora::CreateHistoryDatabase(folder / "DataLog.db", key) != 0) return -1;
    velmora::CSqliteAccess database(folder, [&] { return key; }, static_cast<size_t>(rows));
    velmora::CDbJobWorker worker(database);
    const auto start = Clock::now();
    worker.Start();
    for (int i = 0; i < rows; ++i) {
        database.QueueJob(std::make_unique<velmora::CHistoryInsertJob>(
            velmora::HistorySample{"Channel1.Device1.Tag" + std::to_string(i % 100), 6, std::to_string(i * 0.5), 192,
                                   "2024-03-05 08:30:00"}));
    }
    worker.Stop();  // writes what is still queued
    const std::chrono::duration<double> took = Clock::now() - start;
    return rows / took.count();
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100000;
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    if (runs <= 0 || rows <= 0 || mkdtemp(pattern.data()) == nullptr) return 2;
    const std::filesystem::path folder = pattern;

    std::printf("script run (fresh global, 5 natives): %.1f us\n", MicrosecondsPerRun(runs));
    std::printf("history rows into DataLog.db: %.0f rows/s (%d rows)\n", RowsPerSecond(rows, folder), rows);
    std::filesystem::remove_all(folder);
    velmora::ShutdownJsPlatform();
    return 0;
}
