/*
 * Runs the real runtime between a Modbus device that it polls and the client that calls its web
 * port, and checks at the end that it exited properly. The order in SetUp matters: the device's
 * port goes into the project, the project and settings are written before the start, and the web
 * port is taken from the program's output afterwards. Client calls are built from that port, and
 * waiting for a value repeats single reads through the same path.
 */
#include "client_runtime.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "gateway_under_test.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// SetUp waits for this text and then parses the digits right behind it, so it must match the
// printed line up to the last space.
constexpr const char* kWebListeningLine = "Web server listening on port ";

}  // namespace

void ClientRunTimeTest::SetUp() {
    m_device = std::make_unique<drivers::testing::CLibmodbusTcpServer>();
    ASSERT_TRUE(m_device->Start(0));
    // The server counts from zero: index 0 is the tag's holding register 1.
    m_device->SetHolding(0, 123);

    GatewayProjectText project;
    project.serverPort = PickFreePort();
    project.devicePort = m_device->Port();
    project.deviceTags = DeviceTag("T", 2, 1, 5);
    project.memoryTags = MemoryTag("Mem", 2, kMemModbusAddr) + MemoryTag("Level", 6, 2);
    m_serverPort = project.serverPort;
    m_projectText = project.Xml();
    m_runtime.WriteProject(m_projectText);
    // This port is a request; the one in use is read from the output below.
    m_runtime.SetRunTimeSetting("WebServer", "Port", std::to_string(PickFreePort()));
    m_runtime.SetRunTimeSetting("WebServer", "BindAddress", "127.0.0.1");
    m_runtime.SetRunTimeSetting("Host", "Recorder", (m_runtime.Folder() / "host-actions.txt").string());
    // The program opens its keyed databases first: slow on a loaded machine.
    ASSERT_TRUE(m_runtime.Start(kWebListeningLine, 90s)) << m_runtime.Output();
    const std::string output = m_runtime.Output();
    m_webPort = std::atoi(output.c_str() + output.find(kWebListeningLine) + std::string(kWebListeningLine).size());
    ASSERT_GT(m_webPort, 0) << output;
}

void ClientRunTimeTest::TearDown() {
    // A test may have ended the runtime itself; then just the output is checked.
    if (m_runtime.IsRunning()) {
        // A stopped process cannot run its own shutdown until it is continued.
        kill(m_runtime.Pid(), SIGCONT);  // a test that paused it and failed
        const int status = m_runtime.Terminate();
        EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << m_runtime.Output();
    }
    EXPECT_EQ(m_runtime.Output().find("Sanitizer"), std::string::npos) << m_runtime.Output();
}

client::SoapCall ClientRunTimeTest::Call(const CWakeSignal* cancel) const {
    return {{"127.0.0.1", static_cast<uint16_t>(m_webPort), client::kReplyWait}, Url(), cancel};
}

std::string ClientRunTimeTest::Url() const {
    return "http://127.0.0.1:" + std::to_string(m_webPort) + "/soap";
}

client::CItemValue ClientRunTimeTest::ReadItem(const std::string& name) const {
    // A failed call yields an empty value, so WaitForValue simply tries again.
    client::CReadResponse response;
    if (client::CallRead(Call(), client::TagValuesRequest({name}), response) != client::SoapResult::kOk ||
        response.items.size() != 1) {
        return {};
    }
    return response.items[0];
}

bool ClientRunTimeTest::WaitForValue(const std::string& name, const std::string& value) const {
    return WaitUntil(
        [&] {
            const client::CItemValue item = ReadItem(name);
            return item.value == value && item.quality == client::kQualityGood;
        },
        15s);
}

// A file not yet written gives an empty list, so callers can poll the size.
std::vector<std::string> ClientRunTimeTest::HostActions() const {
    std::ifstream in(m_runtime.Folder() / "host-actions.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace velmora::testing
