#pragma once
// The real runtime on a project that polls its own Modbus server through the
// netmbap plug-in, with its web server on a free loopback port.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "http_client.h"
#include "soap_texts.h"
#include "support/modbus_master.h"
#include "support/runtime_process.h"
#include "support/wait_until.h"

namespace velmora::testing {

using www::test::HttpReply;

// Names of the project's tags.
inline constexpr const char* kDevice = "Loopback.Channel_1.Gateway";
inline constexpr const char* kEcho = "Loopback.Channel_1.Gateway.Echo";
inline constexpr const char* kStatusTag = "$.Loopback.Channel_1.Gateway.CommStatus";
inline constexpr const char* kOilLevel = "\xC3\x96lstand\xC2\xB0";  // "Ölstand°"
// A memory tag whose name holds the texts of the SOAP prefix rewrite.
inline constexpr const char* kPrefixedName = "ns1:SOAP-ENV";

// The runtime's line that names the web port actually bound.
inline constexpr const char* kWebListeningLine = "Web server listening on port ";

class XmlDaRunTimeTest : public ::testing::Test {
protected:
    void SetUp() override { Launch(); }
    // The quit path ends the program cleanly after whatever the test sent.
    void TearDown() override;

    // Writes the project and the web settings, starts the program and reads
    // the bound web port from its log.
    void Launch(int webPort = PickFreePort());
    // The project the runtime loads (the loopback project below).
    virtual std::string ProjectXml(int modbusPort) const;

    // An XML-DA operation posted to "/soap" with its SOAPAction.
    HttpReply Soap(const std::string& method, const std::string& inner, const std::string& extraHeaders = {}) const;
    // The reply body as a document; fails the test when it is not XML.
    static std::unique_ptr<pugi::xml_document> Xml(const HttpReply& reply);
    // The Items element of a one-item Read with item names and times.
    pugi::xml_node ReadOne(const std::string& name, pugi::xml_document& holder) const;
    std::string ReadValue(const std::string& name) const;
    // A master writes Counter's register (holding register 1, which the device
    // tags Echo, Scaled and Bit poll); true once Echo reads the value back.
    bool PrimeLoop(uint16_t value) const;
    // Polls Read until the tag shows the value (and quality good) or the time is up.
    bool WaitForValue(const std::string& name, const std::string& value,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    CRunTimeProcess m_runtime;
    int m_modbusPort = 0;
    int m_webPort = 0;
};

std::string ReadRequest(const std::string& itemsXml, const std::string& optionsXml = "");
std::string ItemXml(const std::string& name, const std::string& clientHandle = "");
// A memory tag of the project, served at the holding register of that address.
std::string MemoryTag(const std::string& name, int type, const std::string& value, int modbusAddr, int writable = 1);
// A Write of one unsigned 16-bit value to the item, its name returned.
std::string WriteRequest(const std::string& name, const std::string& value);

}  // namespace velmora::testing
