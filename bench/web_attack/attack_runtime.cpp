/*
 * Prepares a runtime in a folder of its own, with a generated project and copies of the databases,
 * and measures it from outside. The constructor does all the setup, Start launches the program,
 * and the measuring methods need it running. Memory and processor time come from /proc, response
 * times from real HTTP requests on new exchanges. The timed requests answer -1 on failure, which
 * callers must not mix into their times.
 */
#include "attack_runtime.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "bench_timing.h"
#include "http_client.h"
#include "soap_texts.h"
#include "support/sqlcipher_tool.h"

namespace velmora::bench {
namespace {

constexpr const char* kDeliveredKey = "k3v9p2m6";
// Given to the runtime through its environment and sent again by LoginMs, so both have to use this
// one constant.
constexpr const char* kAdminPassword = "bench-admin-pw";

// Tags are numbered from 1, and each number serves as name, starting value and Modbus address: tag
// 2 is M2 with value 2 at address 2. ReadMs relies on M1, so it needs memoryTags to be at least 1.
std::string Project(int modbusPort, int memoryTags) {
    std::string tags;
    // Appended, not "M" + ...: GCC 12 warns wrongly on that form.
    for (int i = 1; i <= memoryTags; ++i) {
        const std::string number = std::to_string(i);
        tags.append("<Tag ItemName=\"M").append(number).append("\" ItemID=\"M").append(number);
        tags.append("\" DataType=\"2\" Value=\"").append(number);
        tags.append("\" ModbusID=\"1\" ModbusType=\"3\" ModbusAddr=\"").append(number);
        tags.append("\" Writable=\"1\" Digital=\"0\" Description=\"memory tag\"/>");
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KVZ Version=\"1\" Port=\"" + std::to_string(modbusPort) +
           "\" EnablePort=\"0\"><Driver Name=\"P\" PluginName=\"netmbap\" PluginType=\"1\" PollingTime=\"3600000\">"
           "<Channels><Channel Name=\"C\" IP=\"127.0.0.1\" Port=\"1\"><Devices><Device Name=\"D\" DeviceID=\"1\"/>"
           "</Devices></Channel></Channels></Driver><Vars>" +
           tags + "</Vars><JSs/></KVZ>";
}

}  // namespace

CAttackRunTime::CAttackRunTime(int historyRows, int memoryTags)
    : m_modbusPort(testing::PickFreePort()), m_memoryTags(memoryTags) {
    m_runtime.WriteProject(Project(m_modbusPort, memoryTags));
    m_runtime.SetRunTimeSetting("Host", "Recorder", (m_runtime.Folder() / "host-actions.txt").string());
    m_runtime.SetRunTimeSetting("WebServer", "BindAddress", "127.0.0.1");
    const std::filesystem::path history = m_runtime.Folder() / "history";
    std::filesystem::create_directories(history);
    // Copies keep the delivered files unchanged, whatever a case writes or deletes. copy_file
    // throws when the source is missing or the target already exists.
    std::filesystem::copy_file(std::filesystem::path(VELMORA_BIN_DIR) / "DataLog.db", history / "DataLog.db");
    std::filesystem::copy_file(std::filesystem::path(VELMORA_BIN_DIR) / "Users.dat", history / "Users.dat");
    m_runtime.SetRunTimeSetting("Database", "Folder", history.string());
    m_runtime.SetArguments({"--admin-password"});
    m_runtime.SetEnvironment("VELMORA_ADMIN_PASSWORD", kAdminPassword);
    // The rows go in before Start, so the program opens a database that is already filled. The
    // check also matters for 0: the recursion's first SELECT yields a row whatever its WHERE says.
    if (historyRows > 0) {
        testing::RunSqlcipherTool(
            history / "DataLog.db", kDeliveredKey,
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
                std::to_string(historyRows) +
                ") INSERT INTO TagList (Name, DataType, Value, OPCQuality, OPCTimeStamp) SELECT 'Flow', 6, "
                "'value-' || i, 192, datetime('2024-02-01 00:00:00', '+' || i || ' seconds') FROM n;",
            std::chrono::minutes(2));
    }
}

bool CAttackRunTime::Start() { return m_runtime.Start(); }

// A wait of zero length only asks for the state; -1 stands for a program that has not exited.
bool CAttackRunTime::IsRunning() { return m_runtime.WaitForExit(std::chrono::milliseconds(0)) == -1; }

// The kernel gives VmRSS in kB, so 204800 becomes 200. Without the file or the line, as after the
// program's exit, the result is 0.
double CAttackRunTime::ResidentMb() const {
    std::ifstream status("/proc/" + std::to_string(m_runtime.Pid()) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

double CAttackRunTime::CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(m_runtime.Pid()) + "/stat");
    // The program's name stands in parentheses and may itself hold spaces or parentheses, so
    // counting starts after the last closing one. An empty text leaves no fields and gives 0.
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the program's name: state is the 3rd, utime the 14th, stime the 15th.
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string field;
    double ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        // User and system time are added up in clock ticks: 250 and 50 at 100 ticks a second make
        // 3 seconds. It is a running total, so callers take the difference of two calls.
        if (number >= 14) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double CAttackRunTime::GetSystemTimeMs() const {
    const auto start = Clock::now();
    const www::test::HttpReply reply =
        www::test::RawExchange(Port(), www::test::PostRequest("/soap/GetSystemTime", ""), 30000);
    return reply.status == 200 ? Ms(Clock::now() - start) : -1;
}

double CAttackRunTime::LoginMs(const std::string& address) const {
    const auto start = Clock::now();
    const www::test::HttpReply reply = www::test::RawExchangeFrom(
        address, Port(),
        www::test::PostRequest("/goform/GetUser", std::string("<GetUser><User Name=\"admin\" Password=\"") +
                                                      kAdminPassword + "\"/></GetUser>"),
        60000);
    // Success is judged by the session cookie at the start of the header, not by the HTTP status.
    return www::test::HeaderOf(reply, "Set-Cookie").find("VelmoraSession=") == 0 ? Ms(Clock::now() - start) : -1;
}

double CAttackRunTime::ReadMs(const std::string& address) const {
    const std::string read = www::test::Envelope(
        "<Read><ItemList><Items ItemName=\"M1\" ClientItemHandle=\"1\"/></ItemList></Read>");
    // The envelope is built before the clock starts; wrapping it into the POST still falls within
    // the time.
    const auto start = Clock::now();
    const www::test::HttpReply reply =
        www::test::RawExchangeFrom(address, Port(), www::test::PostRequest("/soap/Read", read), 30000);
    return reply.status == 200 ? Ms(Clock::now() - start) : -1;
}

// Gives back the status as it came, so the caller decides what counts as a failure.
int CAttackRunTime::Post(const std::string& method, const std::string& body, int timeoutMs) const {
    return www::test::RawExchange(Port(), www::test::PostRequest("/soap/" + method, body), timeoutMs).status;
}

}  // namespace velmora::bench
