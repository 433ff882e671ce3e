#pragma once
// The real runtime for the tool's client: netmbap polls a libmodbus server
// (device P.C.D, tag T at its holding register 1), memory tags Mem and Level
// are served at holding registers 1 and 2 of unit 1, host actions go to a file,
// and the web server listens on a free loopback port.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calls/soap_calls.h"
#include "support/libmodbus_peer.h"
#include "support/modbus_master.h"
#include "support/runtime_process.h"
#include "support/wait_until.h"

namespace velmora::testing {

inline constexpr const char* kDeviceTag = "P.C.D.T";
inline constexpr const char* kStatusTag = "$.P.C.D.CommStatus";
inline constexpr int kMemModbusAddr = 1;

class ClientRunTimeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A call to the runtime's web port. The web server takes an absolute URL
    // only when it names the port it listens on.
    client::SoapCall Call(const CWakeSignal* cancel = nullptr) const;
    std::string Url() const;
    // One tag's item from a Read; an empty item when the call failed.
    client::CItemValue ReadItem(const std::string& name) const;
    // Polls until the tag reads the value with good quality.
    bool WaitForValue(const std::string& name, const std::string& value) const;
    std::vector<std::string> HostActions() const;

    std::unique_ptr<drivers::testing::CLibmodbusTcpServer> m_device;
    CRunTimeProcess m_runtime;
    int m_serverPort = 0;
    int m_webPort = 0;
    std::string m_projectText;
};

}  // namespace velmora::testing
