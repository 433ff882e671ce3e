// Connection floods from one client address against a server built from the
// internals: a libmodbus master at 127.0.0.1 keeps being answered while
// 127.0.0.2 opens connections without end or polls on more connections than the
// server serves; closings are logged once per address, and no address is
// remembered once it holds no connection.
#include <gmock/gmock.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "eviction_log.h"
#include "modbus_master.h"
#include "slave_test_support.h"
#include "tcp_port.h"
#include "tcp_server.h"

namespace slavekit_test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kFlooder = "127.0.0.2";
const Bytes kRequest = Hex("00 01 00 00 00 06 01 03 00 00 00 01");
const Bytes kReply = Hex("00 01 00 00 00 05 01 03 02 00 00");

// The lines the server reports, from its threads.
class ReportLines {
public:
    void Add(const char* text) {
        std::lock_guard lock(m_lock);
        m_lines.emplace_back(text);
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(m_lock);
        return m_lines;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

ReportLines* g_reports = nullptr;

// A server with unit 1 on a loopback port, reporting into `reports`.
class FloodedServer {
public:
    FloodedServer(size_t maxConnections, size_t maxPerAddress) {
        g_reports = &m_reports;
        m_callbacks.error = [](const char* text) { g_reports->Add(text); };
        {
            std::lock_guard lock(m_devices.Lock());
            m_devices.Add(1);
        }
        slavekit::TcpServerLimits limits;
        limits.maxConnections = maxConnections;
        limits.maxPerAddress = maxPerAddress;
        m_listener = std::make_unique<slavekit::CTcpListenThread>(m_devices, m_callbacks, limits);
        for (int attempt = 0; attempt < 5 && m_port == 0; ++attempt) {
            const uint16_t candidate = FreeLoopbackPort();
            if (m_listener->Start(candidate)) m_port = candidate;
        }
    }
    ~FloodedServer() {
        m_listener.reset();
        g_reports = nullptr;
    }

    uint16_t Port() const { return m_port; }
    slavekit::CTcpListenThread& Listener() { return *m_listener; }
    std::vector<std::string> Reports() { return m_reports.Lines(); }

private:
    ReportLines m_reports;
    slavekit::CSlaveDeviceList m_devices;
    slavekit::CHostCallbacks m_callbacks;
    std::unique_ptr<slavekit::CTcpListenThread> m_listener;
    uint16_t m_port = 0;
};

// The count of every line that names the address.
size_t ClosedCount(const std::vector<std::string>& lines, const std::string& address) {
    const std::string named = "): connections from " + address + " closed: ";
    size_t count = 0;
    for (const std::string& text : lines) {
        const size_t at = text.find(named);
        if (text.rfind("Modbus TCP connections full (", 0) == 0 && at != std::string::npos) {
            count += std::stoul(text.substr(at + named.size()));
        }
    }
    return count;
}

// One line a minute at most for the one flooding address, in the time since the start.
size_t LinesAllowed(std::chrono::steady_clock::time_point start) {
    return 1 + static_cast<size_t>((std::chrono::steady_clock::now() - start) / std::chrono::minutes(1));
}

// Every line names the flooder, as the address closed and as the one that holds the most.
void ExpectFlooderLines(const std::vector<std::string>& lines, size_t allowed) {
    EXPECT_GE(lines.size(), 1u);
    EXPECT_LE(lines.size(), allowed) << ::testing::PrintToString(lines);
    EXPECT_GE(ClosedCount(lines, kFlooder), lines.size()) << ::testing::PrintToString(lines);
    EXPECT_EQ(ClosedCount(lines, "127.0.0.1"), 0u);
    EXPECT_THAT(lines, ::testing::Each(::testing::EndsWith(std::string("; most connections held by ") + kFlooder)));
}

// The flood's connections, of which it keeps the newest open.
class Flood {
public:
    explicit Flood(uint16_t port) : m_port(port) {}
    void Connect() {
        m_open.push_back(std::make_unique<RawClient>(m_port, kFlooder));
        ASSERT_TRUE(m_open.back()->Connected());
        if (m_open.size() > kKeptOpen) m_open.pop_front();
    }
    // One more connection that is answered: the server has taken every one before it.
    void Settle() {
        ASSERT_NO_FATAL_FAILURE(Connect());
        m_open.back()->Send(kRequest);
        ASSERT_EQ(m_open.back()->Receive(kReply.size(), 30000ms), kReply);
    }

private:
    static constexpr size_t kKeptOpen = 64;
    const uint16_t m_port;
    std::deque<std::unique_ptr<RawClient>> m_open;
};

// Connections of the flood that poll; one the server closed connects again.
class PollingFlood {
public:
    PollingFlood(uint16_t port, size_t count) : m_port(port), m_pollers(count) {}
    void PollAll() {
        for (auto& poller : m_pollers) {
            if (poller && poller->TrySend(kRequest) && poller->Receive(kReply.size(), 2000ms) == kReply) continue;
            poller = std::make_unique<RawClient>(m_port, kFlooder);
        }
    }

private:
    const uint16_t m_port;
    std::vector<std::unique_ptr<RawClient>> m_pollers;
};

struct FloodCase {
    const char* name;
    size_t maxConnections;
    size_t maxPerAddress;
};

// By the address's share (half the cap), and by the cap alone (a share as large as the cap).
const FloodCase kFloodCases[] = {{"share", 16, 0}, {"cap", 16, 16}};

class ConnectionFlood : public ::testing::TestWithParam<FloodCase> {};

TEST_P(ConnectionFlood, NewConnectionsFromOneAddressLeaveAnotherAddressesMasterServed) {
    constexpr int kConnections = 600;
    constexpr int kConnectionsPerPoll = 40;  // more than the cap between two polls
    FloodedServer server(GetParam().maxConnections, GetParam().maxPerAddress);
    ASSERT_NE(server.Port(), 0);
    ModbusMaster master = ModbusMaster::Tcp(server.Port(), 1);
    ASSERT_TRUE(master.Connected());
    master.SetTimeout(30000);
    Flood flood(server.Port());
    const auto start = std::chrono::steady_clock::now();
    int failedPolls = 0;
    for (int i = 1; i <= kConnections; ++i) {
        if (i % kConnectionsPerPoll != 0) {
            ASSERT_NO_FATAL_FAILURE(flood.Connect());
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(flood.Settle());
        uint16_t value = 1;
        if (modbus_read_registers(master.get(), 0, 1, &value) != 1) ++failedPolls;
    }
    EXPECT_EQ(failedPolls, 0);
    const std::vector<std::string> lines = server.Reports();
    ExpectFlooderLines(lines, LinesAllowed(start));

    // The counts held back are told as the server stops.
    server.Listener().Stop();
    const std::vector<std::string> told = server.Reports();
    EXPECT_EQ(told.size(), lines.size() + 1) << ::testing::PrintToString(told);
    EXPECT_GT(ClosedCount(told, kFlooder), ClosedCount(lines, kFlooder));
}

TEST_P(ConnectionFlood, PollingConnectionsPastTheCapLeaveAnotherAddressesMasterServed) {
    constexpr int kRounds = 40;
    constexpr int kRoundsPerPoll = 4;
    const size_t pollers = GetParam().maxConnections + 4;
    FloodedServer server(GetParam().maxConnections, GetParam().maxPerAddress);
    ASSERT_NE(server.Port(), 0);
    ModbusMaster master = ModbusMaster::Tcp(server.Port(), 1);
    ASSERT_TRUE(master.Connected());
    master.SetTimeout(30000);
    PollingFlood polling(server.Port(), pollers);
    Flood newcomers(server.Port());
    const auto start = std::chrono::steady_clock::now();
    int failedPolls = 0;
    for (int round = 1; round <= kRounds; ++round) {
        polling.PollAll();
        ASSERT_NO_FATAL_FAILURE(newcomers.Connect());
        if (round % kRoundsPerPoll == 0) {
            ASSERT_NO_FATAL_FAILURE(newcomers.Settle());
        }
        uint16_t value = 1;
        if (round % kRoundsPerPoll == 0 && modbus_read_registers(master.get(), 0, 1, &value) != 1) ++failedPolls;
    }
    EXPECT_EQ(failedPolls, 0);
    ExpectFlooderLines(server.Reports(), LinesAllowed(start));
}

INSTANTIATE_TEST_SUITE_P(Limits, ConnectionFlood, ::testing::ValuesIn(kFloodCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Of one address's connections, one that has never sent a request goes first,
// though another has been quiet longer.
TEST(ConnectionChoice, AConnectionThatNeverSentARequestGoesFirst) {
    FloodedServer server(3, 3);
    ASSERT_NE(server.Port(), 0);
    RawClient asked(server.Port(), kFlooder);
    asked.Send(kRequest);
    ASSERT_EQ(asked.Receive(kReply.size(), 30000ms), kReply);
    RawClient silent(server.Port(), kFlooder);
    RawClient polling(server.Port(), kFlooder);
    polling.Send(kRequest);
    ASSERT_EQ(polling.Receive(kReply.size(), 30000ms), kReply);

    RawClient newcomer(server.Port(), kFlooder);
    EXPECT_TRUE(silent.WaitClosed(30000ms));
    asked.Send(kRequest);
    EXPECT_EQ(asked.Receive(kReply.size(), 30000ms), kReply);
    newcomer.Send(kRequest);
    EXPECT_EQ(newcomer.Receive(kReply.size(), 30000ms), kReply);
}

// Thousands of connections from many addresses, with closings at the cap: the
// server remembers no address once their connections have ended.
TEST(ConnectionChoice, AddressesAreForgottenOnceTheirConnectionsEnd) {
    constexpr int kCycles = 2000;
    constexpr int kAddresses = 50;
    FloodedServer server(4, 2);
    ASSERT_NE(server.Port(), 0);
    std::deque<std::unique_ptr<RawClient>> open;
    for (int i = 0; i < kCycles; ++i) {
        const std::string source = "127.0.1." + std::to_string(1 + i % kAddresses);
        open.push_back(std::make_unique<RawClient>(server.Port(), source.c_str()));
        ASSERT_TRUE(open.back()->Connected());
        if (i % 10 == 0) {
            open.back()->Send(kRequest);
            open.back()->Receive(kReply.size(), 200ms);
        }
        if (open.size() > 8) open.pop_front();
    }
    EXPECT_LE(server.Listener().LoggedAddresses(), static_cast<size_t>(kAddresses));
    open.clear();
    EXPECT_TRUE(Recorder::Get().WaitUntil([&] { return server.Listener().HoldingAddresses() == 0; }, 10000ms));
    server.Listener().Stop();
    EXPECT_EQ(server.Listener().LoggedAddresses(), 0u);
}

// One line per address a pause, with the count closed since its last line and
// the address that held the most connections at the latest closing.
TEST(EvictionLog, TellsEachAddressOnceAPauseWithItsCountAndTheBusiest) {
    auto now = std::chrono::steady_clock::time_point();
    slavekit::CEvictionLog log("4 served, 2 per address", [&now] { return now; });
    const uint32_t first = 0x7F000002;
    const uint32_t second = 0x0A000001;
    const uint32_t busiest = 0x0A000009;
    const std::string firstLine = "Modbus TCP connections full (4 served, 2 per address): connections from 127.0.0.2 closed: ";
    EXPECT_THAT(log.Closed(first, first), ::testing::ElementsAre(firstLine + "1; most connections held by 127.0.0.2"));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(log.Closed(first, i < 4 ? first : busiest).empty());
    EXPECT_THAT(log.Closed(second, busiest),
                ::testing::ElementsAre("Modbus TCP connections full (4 served, 2 per address): connections from "
                                       "10.0.0.1 closed: 1; most connections held by 10.0.0.9"));
    now += 30s;
    EXPECT_TRUE(log.Due().empty());
    now += 30s;
    // The second address, quiet for a pause after its line, is forgotten.
    EXPECT_THAT(log.Due(), ::testing::ElementsAre(firstLine + "5; most connections held by 10.0.0.9"));
    EXPECT_EQ(log.AddressCount(), 1u);
    now += 60s;
    EXPECT_TRUE(log.Due().empty());
    EXPECT_TRUE(log.Empty());
    EXPECT_EQ(log.Closed(first, first).size(), 1u);
}

TEST(EvictionLog, AddressesPastItsRoomShareOneCountAndAStopTellsEverything) {
    slavekit::CEvictionLog log("256 served, 128 per address");
    const std::string kOtherLine =
        "Modbus TCP connections full (256 served, 128 per address): connections from other addresses closed: ";
    const uint32_t busiest = 0x0C000001;
    for (uint32_t i = 0; i < slavekit::CEvictionLog::kMaxAddresses; ++i) log.Closed(0x0A000000 + i, busiest);
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(log.Closed(0x0B000000 + i, busiest),
                  i == 0 ? std::vector<std::string>{kOtherLine + "1; most connections held by 12.0.0.1"}
                         : std::vector<std::string>{});
    }
    log.Closed(0x0A000000, busiest);
    EXPECT_EQ(log.AddressCount(), slavekit::CEvictionLog::kMaxAddresses + 1);
    const std::vector<std::string> told = log.Flush();
    EXPECT_THAT(told, ::testing::UnorderedElementsAre(
                          ::testing::EndsWith("from 10.0.0.0 closed: 1; most connections held by 12.0.0.1"),
                          ::testing::EndsWith("from other addresses closed: 9; most connections held by 12.0.0.1")));
    EXPECT_TRUE(log.Empty());
}

}  // namespace
}  // namespace slavekit_test
