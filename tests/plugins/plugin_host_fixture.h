#pragma once
// A plug-in loaded by name with every callback routed into the event log, a
// real peer for it, and the channels, devices and tags a test makes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "event_log.h"
#include "plugin_cases.h"
#include "python_peer.h"

namespace plugin_test {

class CHostedPlugin {
public:
    explicit CHostedPlugin(const PluginCase& pluginCase);
    // With a peer the test started itself.
    CHostedPlugin(const PluginCase& pluginCase, std::unique_ptr<ITestPeer> peer);
    // DOStop, then every channel removed, then the library unloaded.
    ~CHostedPlugin();

    CPluginLibrary& Api() { return *m_plugin; }
    ITestPeer& Peer() { return *m_peer; }
    // The peer of a case given a scripted Python peer (PythonPeered).
    CPythonPeer& ScriptedPeer() { return dynamic_cast<CPythonPeer&>(*m_peer); }
    const PluginCase& Case() const { return m_case; }

    void* Channel(int timeoutMs = 1000);
    void* Device(void* channel, const void* user, int readDelayMs = 0, int writeDelayMs = 10);
    void* Tag(void* device, int area, const char* address, int dataType, const void* user);

private:
    PluginCase m_case;
    std::unique_ptr<CPluginLibrary> m_plugin;
    std::unique_ptr<ITestPeer> m_peer;
    std::vector<void*> m_channels;
};

// A parameterized test's name for its case: the plug-in's name.
inline std::string CaseName(const ::testing::TestParamInfo<PluginCase>& info) { return info.param.name; }

// Distinct user handles: the addresses of the bytes.
struct UserHandles {
    char bytes[16] = {};
    const void* operator[](int i) const { return &bytes[i]; }
};

// A test of one plug-in case: the event log cleared, then the plug-in hosted
// with the case's peer; unloaded after the test.
class HostedPluginTest : public ::testing::TestWithParam<PluginCase> {
protected:
    void SetUp() override {
        CEventLog::Instance().Clear();
        hosted = std::make_unique<CHostedPlugin>(GetParam());
    }
    void TearDown() override { hosted.reset(); }

    CPluginLibrary& Api() { return hosted->Api(); }
    ITestPeer& Peer() { return hosted->Peer(); }
    CEventLog& Log() { return CEventLog::Instance(); }

    std::unique_ptr<CHostedPlugin> hosted;
    UserHandles users;
};

}  // namespace plugin_test
