// Usage: bench_login_flood
// A right login to the real VelmoraRunTime program (its own folder, profile
// and copy of Users.dat) from 127.0.0.2 while 32 keep-alive clients on
// 127.0.0.1 send wrong passwords as fast as they are answered, beside the same
// login on an idle server (the baseline) in the same run. Two floods: wrong
// passwords for the administrator, and a spray of a new unknown name per try
// (each of which costs a full check). Goal: under a flood the login answers
// in under 2 s.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_timing.h"
#include "http_client.h"
#include "soap_texts.h"
#include "support/runtime_process.h"

using namespace velmora::bench;
namespace wt = velmora::www::test;

namespace {

constexpr const char* kPassword = "bench-admin-pw";
constexpr const char* kWebListeningLine = "Web server listening on port ";
constexpr int kFloodClients = 32;
constexpr int kSamples = 7;
constexpr double kGoalMs = 2000;

std::string LoginBody(const std::string& name, const std::string& password) {
    return "<GetUser><User Name=\"" + name + "\" Password=\"" + password + "\"/></GetUser>";
}

// Milliseconds of one right login from the other address; negative when it failed.
double TimedLogin(int port) {
    const Clock::time_point start = Clock::now();
    const wt::HttpReply reply =
        wt::RawExchangeFrom("127.0.0.2", port, wt::PostRequest("/goform/GetUser", LoginBody("admin", kPassword)), 30000);
    const double ms = Ms(Clock::now() - start);
    return wt::HeaderOf(reply, "Set-Cookie").find("VelmoraSession=") == 0 ? ms : -1;
}

struct Samples {
    double median = 0;
    double worst = 0;
    int failed = 0;
};

Samples MeasureLogins(int port) {
    std::vector<double> times;
    Samples samples;
    for (int i = 0; i < kSamples; ++i) {
        const double ms = TimedLogin(port);
        if (ms < 0) {
            ++samples.failed;
        } else {
            times.push_back(ms);
            samples.worst = std::max(samples.worst, ms);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!times.empty()) samples.median = Median(times);
    return samples;
}

// Keep-alive clients sending wrong passwords until stopped; counts the replies.
class CFlood {
public:
    CFlood(int port, bool spray) {
        for (int c = 0; c < kFloodClients; ++c) {
            m_clients.emplace_back([this, port, spray, c] {
                long long n = 0;
                while (!m_stop) {
                    wt::CHttpConnection connection(port);
                    for (int k = 0; k < 50 && !m_stop; ++k, ++n) {
                        // Appended, not "u" + ...: GCC 12 warns wrongly on that form.
                        std::string name = "admin";
                        if (spray) name = std::string("u").append(std::to_string(c)).append("-").append(std::to_string(n));
                        const wt::HttpReply reply = connection.Exchange(
                            wt::PostRequest("/goform/GetUser", LoginBody(name, "wrong" + std::to_string(n))), 30000);
                        if (reply.status == 0) break;
                        ++m_replies;
                    }
                }
            });
        }
    }
    ~CFlood() {
        m_stop = true;
        for (std::thread& client : m_clients) client.join();
    }
    long long Replies() const { return m_replies; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_replies{0};
    std::vector<std::thread> m_clients;
};

void Print(const char* name, const Samples& ours, const Samples& idle, double floodPerSecond) {
    std::printf("%-34s login median %8.1f ms  worst %8.1f ms  failed %d | idle median %6.1f ms | ratio %6.2f | "
                "flood %7.0f replies/s | goal worst < %.0f ms: %s\n",
                name, ours.median, ours.worst, ours.failed, idle.median, idle.median > 0 ? ours.median / idle.median : 0,
                floodPerSecond, kGoalMs, ours.failed == 0 && ours.worst < kGoalMs ? "met" : "MISSED");
}

}  // namespace

int main() {
    velmora::testing::CRunTimeProcess runtime;
    const std::filesystem::path databases = runtime.Folder() / "db";
    std::filesystem::create_directories(databases);
    std::filesystem::copy_file(std::filesystem::path(VELMORA_BIN_DIR) / "Users.dat", databases / "Users.dat");
    runtime.SetRunTimeSetting("Database", "Folder", databases.string());
    runtime.SetRunTimeSetting("WebServer", "BindAddress", "127.0.0.1");
    runtime.SetRunTimeSetting("Host", "Recorder", (runtime.Folder() / "host-actions.txt").string());
    runtime.SetArguments({"--admin-password"});
    runtime.SetEnvironment("VELMORA_ADMIN_PASSWORD", kPassword);
    if (!runtime.Start(kWebListeningLine, std::chrono::seconds(60))) {
        std::fprintf(stderr, "the runtime did not start:\n%s\n", runtime.Output().c_str());
        return 1;
    }
    const int port = runtime.WebPort();

    const Samples idle = MeasureLogins(port);
    std::printf("%-34s login median %8.1f ms  worst %8.1f ms  failed %d\n", "idle (baseline)", idle.median, idle.worst,
                idle.failed);
    for (const bool spray : {false, true}) {
        const char* name = spray ? "flood: a new unknown name per try" : "flood: wrong passwords for admin";
        CFlood flood(port, spray);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const long long before = flood.Replies();
        const Clock::time_point start = Clock::now();
        const Samples ours = MeasureLogins(port);
        const double perSecond = static_cast<double>(flood.Replies() - before) / (Ms(Clock::now() - start) / 1000);
        Print(name, ours, idle, perSecond);
    }
    return 0;
}
