#pragma once
// The runtime manager's tests: a private profile folder (XDG_CONFIG_HOME) whose
// tool profile names the project file, a Modbus TCP port the test picked in
// every project, the log lines captured, and the fake driver plug-ins found as
// Plugin/ beside the test program.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_plugin/fake_plugin_control.h"
#include "manager/run_time_manager.h"
#include "support/runtime_process.h"

namespace velmora::test {

using testing::PickFreePort;

template <typename Ready>
bool PollUntil(Ready ready, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Project text pieces; attribute texts go in as they are.
std::string TagXml(const std::string& name, int dataType, int modbusAddr, const std::string& address = "");
std::string DeviceXml(const std::string& name, int deviceId, const std::string& tags);
// A network channel; the fake plug-ins name it by its IP.
std::string ChannelXml(const std::string& ip, const std::string& devices);
std::string DriverXml(const std::string& name, const std::string& plugin, int pollingTime,
                      const std::string& channels);
std::string VarXml(const std::string& name, int dataType, int modbusAddr, const std::string& extra = "");
std::string ScriptXml(const std::string& name, const std::string& code);
// The root with Port set to `port` and the extra attributes.
std::string ProjectXml(int port, const std::string& attributes, const std::string& drivers,
                       const std::string& vars = "", const std::string& scripts = "");

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the project file and names it as File1 of the tool's profile.
    std::filesystem::path WriteProject(const std::string& xml);
    std::string ReadProjectFile() const;
    // Loads the project text into the manager (created at the first call).
    void Load(const std::string& xml);
    CRunTimeManager& Manager() { return *m_manager; }
    FakePluginControl& Batch() { return m_batch; }
    FakePluginControl& Plain() { return m_plain; }

    std::vector<std::string> LogLines() const;
    bool HasLogLine(const std::string& text) const;

    int port = 0;
    std::filesystem::path folder;

private:
    mutable std::mutex m_logLock;
    std::vector<std::string> m_log;
    std::filesystem::path m_project;
    FakePluginControl m_batch{"fakebatch"};
    FakePluginControl m_plain{"fakeplain"};
    std::unique_ptr<CRunTimeManager> m_manager;
};

// Counts the calls that start with the prefix.
size_t CountCalls(const FakePluginControl& plugin, const std::string& prefix);

}  // namespace velmora::test
