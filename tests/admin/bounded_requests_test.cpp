// Requests that cost the runtime before any login: large history replies,
// request bodies in flight, ambiguous body lengths, long setting lists and
// replies to slow readers, against the real runtime.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <thread>

#include "admin_runtime.h"
#include "support/text_count.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kHistoryCap = 1000;
constexpr int kBodyCap = 1 << 20;
constexpr int kRequestTimeoutMs = 1000;

class BoundedRequestsTest : public AdminRunTimeTest {
protected:
    void SetUp() override {
        m_runtime.SetRunTimeSetting("WebServer", "MaxHistoryRows", std::to_string(m_historyCap));
        m_runtime.SetRunTimeSetting("WebServer", "MaxRequestBody", std::to_string(kBodyCap));
        m_runtime.SetRunTimeSetting("WebServer", "MaxBodiesInFlight", std::to_string(2 * kBodyCap));
        m_runtime.SetRunTimeSetting("WebServer", "RequestTimeout", std::to_string(m_requestTimeoutMs));
        m_runtime.SetRunTimeSetting("WebServer", "HistoryTimeout", std::to_string(m_historyTimeoutMs));
        AdminRunTimeTest::SetUp();
    }

    int m_historyCap = kHistoryCap;
    int m_requestTimeoutMs = kRequestTimeoutMs;
    int m_historyTimeoutMs = 60000;
};

// Replies of several megabytes.
class LargeReplyTest : public BoundedRequestsTest {
protected:
    LargeReplyTest() { m_historyCap = 100000; }
};

// Clients that send their bodies slowly, within the request time-out.
class SlowBodiesTest : public BoundedRequestsTest {
protected:
    SlowBodiesTest() { m_requestTimeoutMs = 20000; }
};

// History reads that cannot end before their time limit on any machine: the
// history's TagList becomes a view of the stored rows followed by a search
// that never finds a row, so a read gets the stored rows and then runs until
// its limit stops it. Rows the runtime stores still reach the table. The user
// database with its administrator lies beside the history.
class HistoryTimeLimitTest : public BoundedRequestsTest {
protected:
    static constexpr const char* kPassword = "history-admin-pw";
    static constexpr int kStoredRows = 10;
    // The first time limit tried; it doubles until the other methods are
    // answered within it, up to the longest.
    static constexpr auto kFirstTimeLimit = 2s;
    static constexpr auto kLongestTimeLimit = 32s;
    HistoryTimeLimitTest() { m_historyTimeoutMs = static_cast<int>(std::chrono::milliseconds(kFirstTimeLimit).count()); }
    void SetUp() override {
        const std::filesystem::path folder = m_runtime.Folder() / "history";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::filesystem::path(VELMORA_BIN_DIR) / "Users.dat", folder / "Users.dat");
        m_runtime.SetArguments({"--admin-password"});
        m_runtime.SetEnvironment("VELMORA_ADMIN_PASSWORD", kPassword);
        BoundedRequestsTest::SetUp();
        ASSERT_EQ(HistorySql("DELETE FROM TagList WHERE Name = 'Flow';"), "");
        AddHistoryRows("Flow", kStoredRows);
        ASSERT_EQ(HistorySql(
                      "ALTER TABLE TagList RENAME TO StoredRows;"
                      "CREATE VIEW TagList AS SELECT * FROM StoredRows UNION ALL SELECT * FROM ("
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                      "SELECT i, CASE WHEN i > 0 THEN 'Flow' END, 6, 'never', 192, '2024-02-01 00:00:00' FROM n "
                      "WHERE i < 0);"
                      "CREATE TRIGGER StoreRow INSTEAD OF INSERT ON TagList BEGIN INSERT INTO StoredRows (Name, "
                      "DataType, Value, OPCQuality, OPCTimeStamp) VALUES (NEW.Name, NEW.DataType, NEW.Value, "
                      "NEW.OPCQuality, NEW.OPCTimeStamp); END;"),
                  "");
    }
    // True once a login from another address set its cookie.
    bool LogsIn() const {
        const HttpReply reply = www::test::RawExchangeFrom(
            kOtherClient, m_webPort,
            www::test::PostRequest("/goform/GetUser", "<GetUser><User Name=\"admin\" Password=\"" +
                                                          std::string(kPassword) + "\"/></GetUser>"),
            60000);
        return !www::test::HeaderOf(reply, "Set-Cookie").empty();
    }
};

bool SendAll(int fd, const std::string& bytes) {
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// What arrives within the time, read in pieces with a pause after each; ends
// once the announced length is in.
std::string ReadFor(int fd, std::chrono::milliseconds limit, std::size_t piece = 1 << 16,
                    std::chrono::milliseconds pause = 0ms) {
    timeval wait{0, 100000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string received;
    std::vector<char> buffer(piece);
    std::size_t total = 0;  // head and body, once the head is in
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline && (total == 0 || received.size() < total)) {
        const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
        if (n == 0) break;
        if (n > 0) received.append(buffer.data(), static_cast<std::size_t>(n));
        const std::size_t headEnd = received.find("\r\n\r\n");
        if (total == 0 && headEnd != std::string::npos) {
            const std::string length = www::test::HeaderOf(www::test::ParseReply(received.substr(0, headEnd + 4)),
                                                           "Content-Length");
            if (!length.empty()) total = headEnd + 4 + std::stoull(length);
        }
        std::this_thread::sleep_for(pause);
    }
    return received;
}

std::string Histories(int count, const std::string& name) {
    std::string histories;
    for (int i = 0; i < count; ++i) {
        histories += "<History ItemName=\"" + name +
                     "\" StartTime=\"2000-01-01T00:00:00Z\" EndTime=\"2100-01-01T00:00:00Z\" NumValues=\"65535\" "
                     "IncludeBounds=\"true\"/>";
    }
    return Enveloped("<GetHistoryList>" + histories + "</GetHistoryList>");
}

TEST_F(BoundedRequestsTest, AHistoryReplyEndsAtTheCapAndSaysSo) {
    AddHistoryRows("Flow", 3 * kHistoryCap);
    const HttpReply many = Admin("GetHistoryList", Histories(100, "Flow"));
    EXPECT_EQ(Occurrences(many.body, "<Items "), static_cast<std::size_t>(kHistoryCap));
    EXPECT_NE(many.body.find("<GetHistoryListResult Truncated=\"true\"><Items ItemName=\"Flow\""), std::string::npos)
        << many.body.substr(0, 600);
    const std::string end = "\"/></GetHistoryListResult></GetHistoryListResponse></soap:Body></soap:Envelope>";
    EXPECT_EQ(many.body.substr(many.body.size() - end.size()), end);

    // Rows up to the cap exactly: nothing was left out.
    const HttpReply fits = Admin("GetHistoryList",
                                 Enveloped("<GetHistoryList><History ItemName=\"Flow\" StartTime=\"2000\" "
                                           "EndTime=\"2100\" NumValues=\"" +
                                           std::to_string(kHistoryCap) +
                                           "\" IncludeBounds=\"true\"/><History ItemName=\"None\" StartTime=\"2000\" "
                                           "EndTime=\"2100\" NumValues=\"9\" IncludeBounds=\"true\"/>"
                                           "</GetHistoryList>"));
    EXPECT_EQ(Occurrences(fits.body, "<Items "), static_cast<std::size_t>(kHistoryCap));
    EXPECT_EQ(fits.body.find("Truncated"), std::string::npos);
    EXPECT_EQ(Admin("GetFirmWareInfo", "").status, 200);
}

TEST_F(HistoryTimeLimitTest, ALongHistoryReadHoldsUpNoOtherMethodAndEndsAtItsTimeLimit) {
    // A loaded machine answers the others later: the limit then grows, so that
    // what is shown is that they are answered while the read goes on.
    for (std::chrono::milliseconds limit = kFirstTimeLimit;; limit *= 2) {
        m_runtime.SetRunTimeSetting("WebServer", "HistoryTimeout", std::to_string(limit.count()));
        const auto start = std::chrono::steady_clock::now();
        auto read = std::async(std::launch::async, [&] {
            return www::test::RawExchange(m_webPort,
                                          www::test::PostRequest("/soap/GetHistoryList", Histories(100, "Flow")),
                                          static_cast<int>(2 * kLongestTimeLimit / 1ms));
        });
        // A read that ends before a probe sees it shows nothing: the limit then grows.
        const auto readEnded = [&] { return read.wait_for(0s) == std::future_status::ready; };
        ASSERT_TRUE(WaitUntil([&] { return readEnded() || HistoryIsBeingRead(); }, 2 * kLongestTimeLimit))
            << "the read neither started nor ended";
        const bool othersAnswered = !readEnded() && Admin("GetSystemTime", "").status == 200 && LogsIn();
        const bool readGoesOn = !readEnded();

        const HttpReply reply = read.get();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(reply.status, 200);
        EXPECT_NE(reply.body.find("<GetHistoryListResult Truncated=\"true\"><Items ItemName=\"Flow\""),
                  std::string::npos)
            << reply.body.substr(0, 600);
        EXPECT_EQ(Occurrences(reply.body, "<Items "), static_cast<std::size_t>(kStoredRows)) << "the rows found in time";
        EXPECT_GE(took, limit);
        EXPECT_LT(took, limit + 10s);
        if (othersAnswered && readGoesOn) break;
        ASSERT_LT(limit, kLongestTimeLimit) << "the others were answered only as the read ended" << m_runtime.Output();
    }
}

// An end of a TCP connection as /proc/net/tcp writes it: address and port in hexadecimal.
std::string ProcNetEnd(const sockaddr_in& end) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X:%04X", end.sin_addr.s_addr, ntohs(end.sin_port));
    return text;
}

// The bytes sent on the connection that the server has not read yet: those in
// our send queue and those in its receive queue (both ends are on this machine).
// None when either end is not listed.
std::optional<unsigned long> BytesNotReadByTheServer(int fd) {
    sockaddr_in mine{};
    sockaddr_in peer{};
    socklen_t size = sizeof mine;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &size) != 0) return std::nullopt;
    size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return std::nullopt;
    std::optional<unsigned long> sending;
    std::optional<unsigned long> receiving;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        if (!(fields >> slot >> local >> remote >> state >> queues) || queues.find(':') == std::string::npos) continue;
        const unsigned long tx = std::stoul(queues.substr(0, queues.find(':')), nullptr, 16);
        const unsigned long rx = std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16);
        if (local == ProcNetEnd(mine) && remote == ProcNetEnd(peer)) sending = tx;
        if (local == ProcNetEnd(peer) && remote == ProcNetEnd(mine)) receiving = rx;
    }
    if (!sending || !receiving) return std::nullopt;
    return *sending + *receiving;
}

// True once the server has read every byte sent on the connection.
bool ServerHasRead(int fd) {
    return WaitUntil([fd] { return BytesNotReadByTheServer(fd) == 0ul; }, 30s);
}

// A connection from the address that announces a whole body and has sent `sent` bytes of it.
int StartBody(int port, const char* address, std::size_t sent) {
    const int fd = www::test::ConnectLoopback(port, address);
    const std::string head = "POST /soap/GetFirmWareInfo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                             std::to_string(kBodyCap) + "\r\n\r\n";
    EXPECT_TRUE(SendAll(fd, head + std::string(sent, 'x'))) << address;
    return fd;
}

TEST_F(SlowBodiesTest, BodiesAreChargedAsTheirBytesArriveAndOneAddressHoldsAShare) {
    // Four bodies announced in full take only the byte each has sent.
    std::vector<int> slow;
    for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
        slow.push_back(StartBody(m_webPort, address, 1));
        EXPECT_TRUE(ServerHasRead(slow.back())) << address;
    }
    EXPECT_EQ(AdminFrom("127.0.0.6", "GetFirmWareInfo", std::string(kBodyCap, 'y')).status, 200);

    // One address holds one largest body at most; another sends in full meanwhile.
    const int first = StartBody(m_webPort, "127.0.0.7", 3 * kBodyCap / 4);
    ASSERT_TRUE(ServerHasRead(first));
    const int second = StartBody(m_webPort, "127.0.0.7", kBodyCap / 2);
    EXPECT_EQ(www::test::ParseReply(ReadFor(second, 10s)).status, 503);
    close(second);
    // A refused body gives its bytes back just after its answer: a full body
    // from elsewhere is taken once they are.
    const auto fullBodyFrom = [&](const char* address) {
        return WaitUntil([&] { return AdminFrom(address, "GetFirmWareInfo", std::string(kBodyCap, 'y')).status == 200; },
                         30s);
    };
    EXPECT_TRUE(fullBodyFrom("127.0.0.8"));
    ASSERT_TRUE(SendAll(first, std::string(kBodyCap / 4, 'x')));
    EXPECT_EQ(www::test::ParseReply(ReadFor(first, 10s)).status, 200);
    close(first);

    for (const int fd : slow) close(fd);
    // What the closed bodies held is given back.
    EXPECT_TRUE(fullBodyFrom("127.0.0.7"));
}

TEST_F(BoundedRequestsTest, ABodySentByteByByteEndsAtTheRequestTimeout) {
    // Each byte comes well within the time-out of one wait.
    const int fd = www::test::ConnectLoopback(m_webPort);
    ASSERT_TRUE(SendAll(fd, "POST /soap/GetFirmWareInfo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n"));
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> replied{false};
    std::thread trickle([&] {
        for (int i = 0; i < 100 && !replied && SendAll(fd, "x"); ++i) std::this_thread::sleep_for(kRequestTimeoutMs * 1ms / 5);
    });
    const HttpReply reply = www::test::ParseReply(ReadFor(fd, 30s));
    replied = true;
    const auto took = std::chrono::steady_clock::now() - start;
    trickle.join();
    close(fd);
    EXPECT_EQ(reply.status, 408) << reply.raw;
    EXPECT_LT(took, 3 * kRequestTimeoutMs * 1ms);
    EXPECT_EQ(Admin("GetFirmWareInfo", "").status, 200);
}

TEST_F(BoundedRequestsTest, ALargeBodyThatKeepsArrivingIsGivenTimeByItsSize) {
    // A whole MiB in steady pieces over more than the request time-out.
    constexpr int kPieces = 9;
    const std::string body(kBodyCap, 'y');
    const int fd = www::test::ConnectLoopback(m_webPort);
    ASSERT_TRUE(SendAll(fd, "POST /soap/GetFirmWareInfo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n"));
    const std::size_t piece = body.size() / kPieces + 1;
    for (std::size_t at = 0; at < body.size(); at += piece) {
        std::this_thread::sleep_for(kRequestTimeoutMs * 1ms * 3 / 2 / kPieces);
        ASSERT_TRUE(SendAll(fd, body.substr(at, piece)));
    }
    const HttpReply reply = www::test::ParseReply(ReadFor(fd, 30s));
    close(fd);
    EXPECT_EQ(reply.status, 200) << reply.raw.substr(0, 200);
}

TEST_F(BoundedRequestsTest, AmbiguousBodyLengthsAreRefused) {
    const std::string body = Enveloped("<SetCommand nActionID=\"1\"/>");
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    const std::string chunked = "Transfer-Encoding: chunked\r\n";
    const std::string chunks = [&] {
        std::ostringstream out;
        out << std::hex << body.size() << "\r\n" << body << "\r\n0\r\n\r\n";
        return out.str();
    }();
    struct Case {
        std::string headers;
        std::string body;
    };
    const Case cases[] = {
        {length + length, body},
        {length + "content-length: 3\r\n", body},
        {length + chunked, chunks},
        {chunked + length, chunks},
    };
    for (const Case& c : cases) {
        const HttpReply reply = www::test::RawExchange(
            m_webPort, "POST /soap/SetCommand HTTP/1.1\r\nHost: 127.0.0.1\r\n" + c.headers + "\r\n" + c.body, 10000);
        EXPECT_EQ(reply.status, 400) << c.headers;
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(HostActions().empty());
    // One length, or chunks alone, still reach the method.
    EXPECT_EQ(www::test::RawExchange(m_webPort, "POST /soap/SetCommand HTTP/1.1\r\nHost: 127.0.0.1\r\n" + chunked +
                                                    "\r\n" + chunks,
                                     10000)
                  .status,
              200);
    EXPECT_TRUE(WaitUntil([&] { return HostActions() == std::vector<std::string>{"Reboot"}; }, 5s));
}

// Write events of the project file while the action runs.
int ProjectWrites(const std::filesystem::path& project, const std::function<void()>& action) {
    const int watch = inotify_init1(IN_NONBLOCK);
    inotify_add_watch(watch, project.parent_path().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    action();
    std::this_thread::sleep_for(300ms);
    int writes = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && project.filename() == event->name) ++writes;
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    return writes;
}

std::string NetworkItems(int count) {
    std::string items;
    for (int i = 0; i < count; ++i) {
        items += "<Items Name=\"Network1\" IP=\"10.1.2." + std::to_string(i % 200 + 2) +
                 "\" Mask=\"255.255.255.0\" Gateway=\"10.1.2.1\"/>";
    }
    return Enveloped("<SetNetWorkParameter><NetWork>" + items + "</NetWork></SetNetWorkParameter>");
}

TEST_F(BoundedRequestsTest, NetworkSettingsWriteTheProjectOnceAndTakeFewEntries) {
    EXPECT_EQ(ProjectWrites(ProjectPath(), [&] { Admin("SetNetWorkParameter", NetworkItems(10)); }), 1);
    ASSERT_TRUE(WaitUntil([&] { return HostActions().size() == 1; }, 5s));
    EXPECT_EQ(HostActions().front(), "SetIPAddress 10.1.2.11 255.255.255.0 10.1.2.1");

    EXPECT_EQ(ProjectWrites(ProjectPath(), [&] { Admin("SetNetWorkParameter", NetworkItems(2000)); }), 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(HostActions().size(), 1u) << "a list of 2,000 entries is refused whole";
}

TEST_F(LargeReplyTest, ASlowReaderGetsTheWholeReplyAndAStalledOneIsLogged) {
    constexpr int kRows = 60000;
    AddHistoryRows("Flow", kRows);
    const std::string request = www::test::PostRequest("/soap/GetHistoryList", Histories(1, "Flow"));

    // About 6 MB, more than the socket buffers hold, read a few KB at a time
    // with pauses: several times the request time-out.
    const int slow = www::test::ConnectLoopback(m_webPort, {}, 4096);
    ASSERT_TRUE(SendAll(slow, request));
    const auto started = std::chrono::steady_clock::now();
    const HttpReply reply = www::test::ParseReply(ReadFor(slow, 90s, 4096, 4ms));
    EXPECT_GT(std::chrono::steady_clock::now() - started, 2 * kRequestTimeoutMs * 1ms);
    close(slow);
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(Occurrences(reply.body, "<Items "), static_cast<std::size_t>(kRows));
    EXPECT_EQ(reply.body.size(), std::stoull(www::test::HeaderOf(reply, "Content-Length")));

    // A reader that stops: the reply is cut after the time-out, and the log says so.
    const int stalled = www::test::ConnectLoopback(m_webPort, {}, 4096);
    ASSERT_TRUE(SendAll(stalled, request));
    EXPECT_TRUE(m_runtime.WaitForOutput("the reply to /soap/GetHistoryList was cut after", 20s)) << m_runtime.Output();
    close(stalled);
}

}  // namespace
}  // namespace velmora::testing
