/*
 * Runs the real runtime for the administration tests, with a host that writes its actions to a
 * file instead of changing the machine, and with a history database of its own. SetUp() writes the
 * settings and fills the database first, then launches the program and waits until history
 * requests are answered. The tests then send SOAP requests over HTTP and look at the reply, the
 * recorded actions, the project file or the database. The free functions build the exact texts
 * that requests and replies are compared with.
 */
#include "admin_runtime.h"

#include <sys/wait.h>

#include <cctype>
#include <fstream>

#include "support/sqlcipher_tool.h"

namespace velmora::testing {
namespace {

constexpr const char* kDeliveredKey = "k3v9p2m6";
// Opening the keyed history database takes seconds in a loaded sanitizer build.
constexpr int kReplyTimeoutMs = 30000;

// Turns an attribute text of the tag named by `marker` into another.
void Replace(std::string& text, const std::string& marker, const std::string& from, const std::string& to) {
    // The search starts at the marker, so the attribute has to follow it in the text. A missing
    // marker gives npos, from which nothing is found, and the check below fails.
    const std::size_t at = text.find(from, text.find(marker));
    ASSERT_NE(at, std::string::npos) << marker;
    text.replace(at, from.size(), to);
}

}  // namespace

void AdminRunTimeTest::SetUp() {
    Prepare();
    Launch();
    WaitForHistory();
}

// The runtime is not running yet, so the settings are in place when it starts and the rows can be
// inserted without competing for the database.
void AdminRunTimeTest::Prepare() {
    m_runtime.SetRunTimeSetting("Host", "Recorder", (m_runtime.Folder() / "host-actions.txt").string());
    m_runtime.SetRunTimeSetting("WebServer", "AdminClients", "127.0.0.1");
    std::filesystem::create_directories(m_runtime.Folder() / "uploads");
    m_runtime.SetRunTimeSetting("Upload", "Folder", (m_runtime.Folder() / "uploads").string());
    const std::filesystem::path history = m_runtime.Folder() / "history";
    std::filesystem::create_directories(history);
    std::filesystem::copy_file(std::filesystem::path(VELMORA_BIN_DIR) / "DataLog.db", history / "DataLog.db");
    m_runtime.SetRunTimeSetting("Database", "Folder", history.string());
    // The tool prints nothing when the insert succeeds, so any text is an error and appears in the
    // failure message.
    ASSERT_EQ(HistorySql("INSERT INTO TagList (Name, DataType, Value, OPCQuality, OPCTimeStamp) VALUES "
                         "('Counter', 2, '1', 192, '2024-01-01 10:00:00'), "
                         "('Counter', 2, '2', 192, '2024-01-01 10:00:01'), "
                         "('Counter', 2, '3', 192, '2024-01-01 10:00:02'), "
                         "('Tank1', 6, '40.5', 0, '2024-01-01 11:00:00');"),
              "");
}

void AdminRunTimeTest::WaitForHistory() const {
    // Status 503 means that the history is not ready yet; any other status ends the wait.
    ASSERT_TRUE(WaitUntil([&] { return Admin("GetHistoryList", Enveloped("<GetHistoryList/>")).status != 503; },
                          std::chrono::seconds(60)))
        << m_runtime.Output();
}

void AdminRunTimeTest::AddHistoryRows(const std::string& name, int count) const {
    // Counts up from 0: a count of 3 gives value-0 to value-2, one second apart from midnight. The
    // count has to be at least 1, because the first row does not depend on it.
    ASSERT_EQ(HistorySql("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
                         std::to_string(count) +
                         ") INSERT INTO TagList (Name, DataType, Value, OPCQuality, OPCTimeStamp) SELECT '" + name +
                         "', 6, 'value-' || i, 192, datetime('2024-02-01 00:00:00', '+' || i || ' seconds') FROM n;"),
              "");
}

std::unique_ptr<CSqlcipherLockHolder> AdminRunTimeTest::HoldHistoryFile() const {
    auto holder = std::make_unique<CSqlcipherLockHolder>(m_runtime.Folder() / "history" / "DataLog.db", kDeliveredKey);
    // A lock that was not obtained is reported as a failure, but the holder is still returned.
    EXPECT_TRUE(holder->Holds(std::chrono::seconds(30))) << "the other process did not get the lock";
    return holder;
}

std::string AdminRunTimeTest::ProjectXml(int modbusPort) const {
    std::string project = XmlDaRunTimeTest::ProjectXml(modbusPort);
    Replace(project, "ItemID=\"Tank1\"", "SaveToHistory=\"0\"", "SaveToHistory=\"1\"");
    // Counter has no such attribute to change, so its name is replaced by itself with the new
    // attribute after it.
    Replace(project, "ItemName=\"Counter\"", "ItemName=\"Counter\"", "ItemName=\"Counter\" SaveToHistory=\"2\"");
    return project;
}

HttpReply AdminRunTimeTest::Admin(const std::string& method, const std::string& body) const {
    return www::test::RawExchange(m_webPort, www::test::PostRequest("/soap/" + method, body), kReplyTimeoutMs);
}

HttpReply AdminRunTimeTest::AdminFrom(const std::string& sourceAddress, const std::string& method,
                                      const std::string& body) const {
    return www::test::RawExchangeFrom(sourceAddress, m_webPort, www::test::PostRequest("/soap/" + method, body),
                                      kReplyTimeoutMs);
}

std::vector<std::string> AdminRunTimeTest::HostActions() const {
    // Until the first action is recorded there may be no file, which reads as an empty list.
    std::ifstream in(m_runtime.Folder() / "host-actions.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string AdminRunTimeTest::HistorySql(const std::string& sql) const {
    return RunSqlcipherTool(m_runtime.Folder() / "history" / "DataLog.db", kDeliveredKey, sql).Printed();
}

bool AdminRunTimeTest::HistoryIsBeingRead() const {
    return IsBeingRead(m_runtime.Folder() / "history" / "DataLog.db", kDeliveredKey);
}

bool AdminRunTimeTest::EndsCleanly() {
    if (!m_runtime.WaitForOutput("Web server stopped", std::chrono::seconds(10))) return false;
    const int status = m_runtime.Terminate();  // reaps the program, which has ended by now
    // An end by a signal or with another exit code counts as a failure.
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The inner text is inserted without escaping, so it has to be XML already.
std::string Enveloped(const std::string& inner) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soap:Envelope xmlns:soap=\"") + kSoap12 +
           "\"><soap:Body>" + inner + "</soap:Body></soap:Envelope>";
}

// Attribute order matters because replies are compared as text and not as parsed XML.
std::string AdminReplyText(const std::string& bodyXml, bool soapNamespaceLast) {
    const std::string soap = std::string("xmlns:soap=\"") + kSoap12 + "\"";
    const std::string schemas = std::string("xmlns:xsi=\"") + kXsi + "\" xmlns:xsd=\"" + kXsd + "\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soap:Envelope " +
           (soapNamespaceLast ? schemas + " " + soap : soap + " " + schemas) + "><soap:Body>" + bodyXml +
           "</soap:Body></soap:Envelope>";
}

bool IsRunTimeText(std::string_view text) {
    // A 0 stands for any digit and the other characters for themselves. Only the shape is checked,
    // so a month of 99 would pass.
    constexpr std::string_view kShape = "0000-00-00T00:00:00";
    if (text.size() != kShape.size()) return false;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        if (kShape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != kShape[i]) return false;
    }
    return true;
}

std::string SoapHead(std::size_t contentLength) {
    // Ends after the last header's line break, without the empty line that separates head and
    // body.
    return "HTTP/1.1 200 OK\r\nCache-Control: no-cache, no-store, must-revalidate\r\nContent-Type:text/xml; "
           "charset=utf-8\r\nContent-Length: " +
           std::to_string(contentLength) + "\r\n";
}

}  // namespace velmora::testing
