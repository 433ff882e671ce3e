// Device Strings that are not UTF-8 reach XML-DA clients as UTF-8 text: read
// in the code page of the runtime's language, with U+FFFD for what does not
// convert, so a Read naming them gets a whole reply. Texts written to a device
// go out in the code its reads come in.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "gateway_under_test.h"
#include "http_client.h"
#include "soap_texts.h"
#include "support/libmodbus_peer.h"
#include "support/runtime_process.h"
#include "support/wait_until.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

struct DeviceText {
    const char* tag;
    const char* bytes;    // the device's registers, two bytes each
    const char* english;  // the text served under English
    const char* chinese;  // the text served under Chinese
};

const DeviceText kTexts[] = {
    {"Latin", "25\xB0" "C", "25°C", "25癈"},
    {"Gbk", "\xCE\xC2\xB6\xC8OK", "ÎÂ¶ÈOK", "温度OK"},
    {"Utf8", "25\xC2\xB0" "C \xE6\xB8\xA9", "25°C 温", "25°C 温"},
    {"Broken", "OK\xFF", "OKÿ", "OK\uFFFD"},
};

constexpr int kRegistersApart = 100;  // more than a String's registers

void PutText(drivers::testing::CLibmodbusTcpServer& device, int first, const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size() + 1; i += 2) {
        const auto high = static_cast<uint8_t>(bytes[i]);
        const auto low = i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) : 0;
        device.SetHolding(static_cast<uint16_t>(first + i / 2), static_cast<uint16_t>(high << 8 | low));
    }
}

struct ServedItems {
    bool whole = false;  // a 200 reply with an item for each name
    std::map<std::string, std::string> values;
};

ServedItems Read(int webPort, const std::vector<std::string>& tags) {
    std::string items;
    for (const std::string& tag : tags) items += "<Items ItemName=\"P.C.D." + tag + "\"/>";
    const www::test::HttpReply reply = www::test::RawExchange(
        webPort, www::test::PostRequest("/soap", www::test::Envelope("<Read><ItemList>" + items + "</ItemList></Read>"),
                                        www::test::SoapActionHeader("Read")));
    ServedItems served;
    pugi::xml_document document;
    if (reply.status != 200 || !document.load_string(reply.body.c_str())) return served;
    const pugi::xpath_node_set nodes = document.select_nodes("//RItemList/Items");
    served.whole = nodes.size() == tags.size();
    for (std::size_t i = 0; i < nodes.size() && i < tags.size(); ++i) {
        const pugi::xml_node item = nodes[i].node();
        if (std::string_view(item.child("Quality").attribute("QualityField").value()) == "good")
            served.values[tags[i]] = item.child_value("Value");
    }
    return served;
}

ServedItems ReadAll(int webPort) {
    std::vector<std::string> tags;
    for (const DeviceText& text : kTexts) tags.push_back(text.tag);
    return Read(webPort, tags);
}

int Write(int webPort, const std::string& tag, const std::string& text) {
    const std::string write = "<Write><ItemList><Items ItemName=\"P.C.D." + tag +
                              "\"><Value xsi:type=\"xsd:string\">" + text + "</Value></Items></ItemList></Write>";
    return www::test::RawExchange(webPort, www::test::PostRequest("/soap", www::test::Envelope(write),
                                                                  www::test::SoapActionHeader("Write")))
        .status;
}

// The device's text from its register `first` on, up to the first zero byte.
std::string TextIn(drivers::testing::CLibmodbusTcpServer& device, int first) {
    constexpr int kTextRegisters = 64;
    std::string bytes;
    for (int i = 0; i < kTextRegisters; ++i) {
        const uint16_t word = device.Holding(static_cast<uint16_t>(first + i));
        for (const char c : {static_cast<char>(word >> 8), static_cast<char>(word & 0xFF)}) {
            if (c == '\0') return bytes;
            bytes.push_back(c);
        }
    }
    return bytes;
}

void StartUnderLanguage(CRunTimeProcess& runtime, const GatewayProjectText& project, int language) {
    runtime.SetRunTimeSetting("WebServer", "BindAddress", "127.0.0.1");
    runtime.WriteProject(project.Xml());
    std::ofstream(runtime.Folder() / "Velmora-Tessaly" / "Velmora.ini", std::ios::app)
        << "[Setting]\nLanguage=" << language << "\n";
}

class DeviceTexts : public ::testing::TestWithParam<int> {};

TEST_P(DeviceTexts, AreServedAsUtf8InTheCodePageOfTheLanguage) {
    const int language = GetParam();
    drivers::testing::CLibmodbusTcpServer device;
    ASSERT_TRUE(device.Start());
    GatewayProjectText project;
    project.serverPort = PickFreePort();
    project.devicePort = device.Port();
    int first = 0;
    for (const DeviceText& text : kTexts) {
        PutText(device, first, text.bytes);
        project.deviceTags += DeviceTag(text.tag, 8, first + 1, 10 + first / kRegistersApart);
        first += kRegistersApart;
    }
    CRunTimeProcess runtime;
    StartUnderLanguage(runtime, project, language);
    ASSERT_TRUE(runtime.Start()) << runtime.Output();

    ServedItems served;
    ASSERT_TRUE(WaitUntil([&] { return (served = ReadAll(runtime.WebPort())).values.size() == std::size(kTexts); },
                          15s))
        << "whole reply: " << served.whole << "\n" << runtime.Output();
    for (const DeviceText& text : kTexts) {
        EXPECT_EQ(served.values[text.tag], language == 2052 ? text.chinese : text.english) << text.tag;
    }
}

// Under Chinese, the device that sends UTF-8 is written UTF-8 and any other,
// GBK: one that sends GBK, and one whose texts are plain ASCII or empty so far
// (a blank panel); read again, each shows the text written.
TEST(DeviceTextWrites, GoOutInTheCodeTheirDeviceReadsIn) {
    const struct {
        const char* tag;
        const char* bytes;    // the device's text at first
        const char* written;  // the device's text after the write of "湿度OK"
    } devices[] = {
        {"Gbk", "\xCE\xC2\xB6\xC8OK", "\xCA\xAA\xB6\xC8OK"},
        {"Utf8", "25\xC2\xB0" "C \xE6\xB8\xA9", "\xE6\xB9\xBF\xE5\xBA\xA6OK"},
        {"Ascii", "OK", "\xCA\xAA\xB6\xC8OK"},
        {"Blank", "", "\xCA\xAA\xB6\xC8OK"},
    };
    drivers::testing::CLibmodbusTcpServer device;
    ASSERT_TRUE(device.Start());
    GatewayProjectText project;
    project.serverPort = PickFreePort();
    project.devicePort = device.Port();
    std::vector<std::string> tags;
    for (std::size_t i = 0; i < std::size(devices); ++i) {
        const int first = static_cast<int>(i) * kRegistersApart;
        PutText(device, first, devices[i].bytes);
        project.deviceTags += DeviceTag(devices[i].tag, 8, first + 1, 10 + static_cast<int>(i));
        tags.push_back(devices[i].tag);
    }
    CRunTimeProcess runtime;
    StartUnderLanguage(runtime, project, 2052);
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    // The texts are read first: they tell the code of each device.
    ASSERT_TRUE(WaitUntil([&] { return Read(runtime.WebPort(), tags).values.size() == tags.size(); }, 15s))
        << runtime.Output();

    for (std::size_t i = 0; i < std::size(devices); ++i) {
        SCOPED_TRACE(devices[i].tag);
        ASSERT_EQ(Write(runtime.WebPort(), devices[i].tag, "湿度OK"), 200);
        const int first = static_cast<int>(i) * kRegistersApart;
        EXPECT_TRUE(WaitUntil([&] { return TextIn(device, first) == devices[i].written; }, 10s))
            << "the device holds \"" << TextIn(device, first) << "\"";
        EXPECT_TRUE(WaitUntil([&] { return Read(runtime.WebPort(), {devices[i].tag}).values[devices[i].tag] == "湿度OK"; },
                              10s));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DeviceTexts, ::testing::Values(1033, 2052),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 2052 ? "Chinese" : "English";
                         });

}  // namespace
}  // namespace velmora::testing
