// Crowds of connections from many addresses, each address within its share,
// that send nothing or part of a header: a client at another address is still
// answered beside them. And one address at its share: a request it sends on a
// new connection is answered, and none of its requests runs unanswered.
#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

#include "connection_crowd.h"
#include "xml_da_runtime.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using www::test::CConnectionCrowd;

constexpr const char* kAdminPassword = "crowd-admin-pw";
constexpr const char* kReader = "127.0.1.1";
constexpr const char* kAdministrator = "127.0.1.2";
constexpr int kCrowdAddresses = 200;
constexpr int kReads = 15;
// Generous for a loaded sanitizer build: the benchmark measures the goals
// (every Read within 1 s, a login within 2 s). A Read that waits for a worker
// held by the crowd waits for the request time-outs (2 s) of those before it.
constexpr auto kEachReadLimit = 5s;
constexpr auto kMedianReadLimit = 2s;
constexpr auto kLoginLimit = 10s;
// The default request time-out is 2 s: a server that closes the crowd sooner
// turned it away rather than carried it.
constexpr auto kShortestCarriedLife = 1s;

struct Crowd {
    const char* what;
    int connections;
    const char* start;  // what each connection sends, never a whole header
};

void PrintTo(const Crowd& crowd, std::ostream* out) { *out << crowd.what; }

long long Ms(Clock::duration duration) { return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count(); }

// The runtime with the user database, its administrator set by the program option.
class CrowdedConnectionsTest : public XmlDaRunTimeTest, public ::testing::WithParamInterface<Crowd> {
protected:
    void SetUp() override {
        const std::filesystem::path database = m_runtime.Folder() / "database";
        std::filesystem::create_directories(database);
        for (const char* file : {"Users.dat", "DataLog.db"}) {
            std::filesystem::copy_file(std::filesystem::path(VELMORA_BIN_DIR) / file, database / file);
        }
        m_runtime.SetRunTimeSetting("Database", "Folder", database.string());
        m_runtime.SetArguments({"--admin-password"});
        m_runtime.SetEnvironment("VELMORA_ADMIN_PASSWORD", kAdminPassword);
        XmlDaRunTimeTest::SetUp();
    }

    // True when a one-tag Read from the address is answered (its connection
    // made and its reply read within the limit).
    bool ReadIsAnsweredFrom(const char* address) const {
        const HttpReply reply = www::test::RawExchangeFrom(
            address, m_webPort,
            www::test::PostRequest("/soap", www::test::Envelope(ReadRequest(ItemXml("Counter"))),
                                   www::test::SoapActionHeader("Read")),
            static_cast<int>(std::chrono::milliseconds(kEachReadLimit).count()));
        return reply.status == 200 && reply.complete && reply.body.find("<RItemList>") != std::string::npos;
    }

    // True when the administrator's login is answered with its cookie within the limit.
    bool LogsIn() const {
        const HttpReply reply = www::test::RawExchangeFrom(
            kAdministrator, m_webPort,
            www::test::PostRequest("/goform/GetUser", "<GetUser><User Name=\"admin\" Password=\"" +
                                                          std::string(kAdminPassword) + "\"/></GetUser>"),
            static_cast<int>(std::chrono::milliseconds(kLoginLimit).count()));
        return www::test::HeaderOf(reply, "Set-Cookie").find("VelmoraSession=") == 0;
    }
};

TEST_P(CrowdedConnectionsTest, ReadsAndALoginFromAnotherAddressAreAnsweredBesideTheCrowd) {
    ASSERT_TRUE(LogsIn()) << m_runtime.Output();
    const CConnectionCrowd crowd(m_webPort, GetParam().connections, kCrowdAddresses, GetParam().start);
    EXPECT_TRUE(crowd.WaitInPlace(30s)) << "the server did not take every connection of the crowd";

    std::vector<Clock::duration> times;
    for (int read = 1; read <= kReads; ++read) {
        const auto started = Clock::now();
        const bool answered = ReadIsAnsweredFrom(kReader);
        times.push_back(Clock::now() - started);
        if (!answered || times.back() > kEachReadLimit) {
            ADD_FAILURE() << "Read " << read << " of " << kReads << (answered ? " was answered" : " ended unanswered")
                          << " after " << Ms(times.back()) << " ms";
            break;
        }
        std::this_thread::sleep_until(started + 1s);
    }
    std::sort(times.begin(), times.end());
    EXPECT_LT(Ms(times[times.size() / 2]), Ms(kMedianReadLimit))
        << "median of " << times.size() << " Reads in ms, the worst " << Ms(times.back());
    const auto loginStarted = Clock::now();
    EXPECT_TRUE(LogsIn());
    EXPECT_LT(Ms(Clock::now() - loginStarted), Ms(kLoginLimit)) << "login in ms";
    EXPECT_GE(Ms(crowd.ShortestLife()), Ms(kShortestCarriedLife))
        << "ms: the server closed " << crowd.Closed() << " connections of the crowd, one sooner than its time-out";
}

INSTANTIATE_TEST_SUITE_P(
    ManyAddresses, CrowdedConnectionsTest,
    ::testing::Values(Crowd{"idle", 1000, ""},
                      Crowd{"header_in_part", 400, "POST /soap HTTP/1.1\r\nHost: 127.0.0.1\r\nSOAPAct"}),
    [](const ::testing::TestParamInfo<Crowd>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace velmora::testing
