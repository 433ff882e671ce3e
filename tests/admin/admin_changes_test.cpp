// The administration methods that change the host, the clock, the project or
// the runtime's life: carried out through the recording host for an admin
// client, refused with a SOAP fault for any other.
#include <fstream>
#include <iterator>
#include <thread>

#include "admin_runtime.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// The bytes are taken unchanged, line ends included, so two readings can be compared exactly. A
// file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The address goes into the attribute as it is, so a test can also send text that is no address.
// Mask and gateway are fixed: an address is acceptable here only within 10.1.x.x. The name is in
// upper case where the replies write "Network1", so the tests also need names to match whatever
// their case.
std::string NetworkRequest(const std::string& ip) {
    return Enveloped("<SetNetWorkParameter><NetWork><Items Name=\"NETWORK1\" IP=\"" + ip +
                     "\" Mask=\"255.255.0.0\" Gateway=\"10.1.0.1\"/></NetWork></SetNetWorkParameter>");
}

// UpdateInterval and DateTime are judged apart here: a bad time leaves the clock alone, yet the
// interval sent with it is still taken.
TEST_F(AdminRunTimeTest, SetSystemTimeSetsTheClockOnlyFromAValidTime) {
    const HttpReply reply = Admin("SetSystemTime", Enveloped("<SetSystemTime UpdateInterval=\"0\" "
                                                             "DateTime=\"2024-02-29T13:04:05Z\"/>"));
    EXPECT_EQ(reply.body, AdminReplyText("<SetSystemTimeResponse/>"));
    // The host gets the digits of the request with no time zone shift: 13:04:05Z is set as
    // 13:04:05. The action is read without waiting, so it must be recorded before the reply is
    // sent.
    EXPECT_EQ(HostActions(), std::vector<std::string>{"SetLocalTime 2024-02-29 13:04:05"});

    // One text is no date, one names a day that 2023 does not have, and one is empty. The 29th of
    // February was accepted above because 2024 is a leap year.
    for (const char* time : {"yesterday", "2023-02-29T10:00:00Z", ""}) {
        Admin("SetSystemTime", Enveloped(std::string("<SetSystemTime UpdateInterval=\"7\" DateTime=\"") + time + "\"/>"));
    }
    EXPECT_EQ(HostActions().size(), 1u) << "an unparsable time never sets the clock";
    // The interval of 7 must be both in use by the running program and saved in the project file.
    EXPECT_NE(Admin("GetSystemTime", "").body.find("UpdateInterval=\"7\""), std::string::npos);
    EXPECT_NE(ReadFile(ProjectPath()).find("UpdateInterval=\"7\""), std::string::npos);
}

TEST_F(AdminRunTimeTest, NetworkSettingsReachTheHostOnlyAsValidAddresses) {
    EXPECT_EQ(Admin("SetNetWorkParameter", NetworkRequest("10.1.2.3")).body,
              AdminReplyText("<SetNetWorkParameterResponse/>"));
    // The address may be applied after the reply has gone out, so the test polls for the action
    // before it looks at the project.
    ASSERT_TRUE(WaitUntil([&] { return !HostActions().empty(); }, 5s));
    EXPECT_NE(ReadFile(ProjectPath()).find("GatewayIP=\"10.1.2.3\""), std::string::npos);
    EXPECT_NE(Admin("GetNetWorkParameter", "").body.find("IP=\"10.1.2.3\" Mask=\"255.255.0.0\""), std::string::npos);

    // Not an address: nothing runs and the project keeps its gateway address.
    Admin("SetNetWorkParameter", NetworkRequest("10.9.9.9 -c reboot"));
    // The same through SetParameter, which the runtime answers like this; it is applied after the one before.
    EXPECT_EQ(Admin("SetParameter", "<Parameter><NetWork><Port Name=\"network1\" IP=\"10.4.5.6\" Mask=\"255.0.0.0\" "
                                    "Gateway=\"10.0.0.1\"/></NetWork></Parameter>")
                  .body,
              AdminReplyText("<GetSetParameterResponse/>"));
    // Requests are applied in order, so once the last one is recorded, an action from the refused
    // one before it would already stand in the list.
    ASSERT_TRUE(WaitUntil([&] { return HostActions().size() >= 2; }, 5s));
    const std::vector<std::string> expected = {"SetIPAddress 10.1.2.3 255.255.0.0 10.1.0.1",
                                               "SetIPAddress 10.4.5.6 255.0.0.0 10.0.0.1"};
    EXPECT_EQ(HostActions(), expected);
    EXPECT_EQ(ReadFile(ProjectPath()).find("10.9.9.9"), std::string::npos);
}

// The time has to match from its first character to its last: a leading blank or anything after
// the time refuses it, even where the rest is a valid time.
TEST_F(AdminRunTimeTest, TheClockTakesOnlyAWholeDateAndTimeAndNoNegativeInterval) {
    for (const char* time : {"2026-01-01 00:00:00 extra", " 2026-01-01T00:00:00Z", "2026-01-01T00:00:00Z;x"}) {
        Admin("SetSystemTime", Enveloped(std::string("<SetSystemTime UpdateInterval=\"0\" DateTime=\"") + time + "\"/>"));
    }
    // The time is valid here, so the empty action list below shows that a negative interval stops
    // the clock change as well. The client still gets the ordinary reply, and the interval stays
    // 0.
    const HttpReply negative =
        Admin("SetSystemTime", Enveloped("<SetSystemTime UpdateInterval=\"-5\" DateTime=\"2026-01-01T00:00:00Z\"/>"));
    EXPECT_EQ(negative.body, AdminReplyText("<SetSystemTimeResponse/>"));
    EXPECT_TRUE(HostActions().empty());
    EXPECT_EQ(ReadFile(ProjectPath()).find("UpdateInterval=\"-5\""), std::string::npos);
    EXPECT_NE(Admin("GetSystemTime", "").body.find("UpdateInterval=\"0\""), std::string::npos);
}

TEST_F(AdminRunTimeTest, OnlyAUnicastHostOfItsSubnetReachesTheHostInPlainDecimal) {
    const std::string project = ReadFile(ProjectPath());
    const std::string refused[][3] = {
        {"0.0.0.0", "255.255.255.0", "10.1.0.1"},   {"255.255.255.255", "255.255.255.0", ""},
        {"10.1.2.3", "0.0.0.0", "10.1.0.1"},        {"10.1.2.3", "255.0.255.0", "10.1.0.1"},
        {"10.1.2.3", "255.255.0.0", "10.1.2.3"},    {"10.1.2.3", "255.255.0.0", "10.2.0.1"},
        {"10.1.255.255", "255.255.0.0", "10.1.0.1"}, {"224.1.2.3", "255.255.0.0", ""},
    };
    for (const auto& [ip, mask, gateway] : refused) {
        // The reply has status 200 for a refused address too, so only the host actions and the
        // project file can show the refusal.
        EXPECT_EQ(Admin("SetNetWorkParameter",
                        Enveloped("<SetNetWorkParameter><NetWork><Items Name=\"Network1\" IP=\"" + ip + "\" Mask=\"" +
                                  mask + "\" Gateway=\"" + gateway + "\"/></NetWork></SetNetWorkParameter>"))
                      .status,
                  200);
    }
    std::this_thread::sleep_for(500ms);  // a refused request applied anyway would be recorded by now
    EXPECT_TRUE(HostActions().empty());
    EXPECT_EQ(ReadFile(ProjectPath()), project);

    // Leading zeros do not make a number octal: "010" is 10, not 8. An empty gateway is allowed,
    // and the action then ends after the mask.
    Admin("SetNetWorkParameter", Enveloped("<SetNetWorkParameter><NetWork><Items Name=\"Network1\" IP=\"010.001.002.003\" "
                                           "Mask=\"255.255.000.000\" Gateway=\"\"/></NetWork></SetNetWorkParameter>"));
    ASSERT_TRUE(WaitUntil([&] { return !HostActions().empty(); }, 5s));
    EXPECT_EQ(HostActions(), std::vector<std::string>{"SetIPAddress 10.1.2.3 255.255.0.0"});
    EXPECT_NE(ReadFile(ProjectPath()).find("GatewayIP=\"10.1.2.3\""), std::string::npos);
}

TEST_F(AdminRunTimeTest, ConfigurationFileActionsUseTheUploadFolder) {
    const std::filesystem::path active = m_runtime.Folder() / "uploads" / "Accepter.xml";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the request is sent.
    std::ofstream(active, std::ios::binary) << "<KVZ/>";
    Admin("SetCommand", Enveloped("<SetCommand nActionID=\"2\"/>"));
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(active); }, 5s))
        << "the uploaded project is the one deleted";
}

// Action 0 has to come last, because no request can be answered after it.
TEST_F(AdminRunTimeTest, SetCommandRunsItsActionsAndActionZeroEndsTheRunTime) {
    EXPECT_EQ(Admin("SetCommand", "").body, AdminReplyText("<SetCommandResponse/>"));  // no element: no action
    Admin("SetCommand", Enveloped("<SetCommand szFirmWare=\"Velmora\" nActionID=\"4\"/>"));
    Admin("SetCommand", Enveloped("<SetCommand nActionID=\"-1\"/>"));
    Admin("SetCommand", Enveloped("<SetCommand szFirmWare=\"Velmora\" nActionID=\"1\"/>"));
    ASSERT_TRUE(WaitUntil([&] { return !HostActions().empty(); }, 5s));
    // Action 1 was sent after 4 and -1, so a single "Reboot" shows that neither of them reached
    // the host. The reboot is only recorded, and the test goes on.
    EXPECT_EQ(HostActions(), std::vector<std::string>{"Reboot"});
    EXPECT_EQ(Admin("GetFirmWareInfo", "").status, 200) << "actions 4 and -1 leave the runtime running";

    // An element without nActionID counts as action 0.
    EXPECT_EQ(Admin("SetCommand", Enveloped("<SetCommand szFirmWare=\"Velmora\"/>")).status, 200);
    EXPECT_TRUE(EndsCleanly()) << m_runtime.Output();
}

// The client must get its full reply although the same request ends the program.
TEST_F(AdminRunTimeTest, SetSerialPortParameterAnswersAndEndsTheRunTime) {
    const HttpReply reply = Admin("SetSerialPortParameter",
                                  Enveloped("<SetSerialPortParameter><SerialPort><Items Name=\"com1\" Mode=\"1\"/>"
                                            "</SerialPort></SetSerialPortParameter>"));
    EXPECT_EQ(reply.body, AdminReplyText("<SetSerialPortParameterResponse/>"));
    EXPECT_TRUE(EndsCleanly()) << m_runtime.Output();
}

TEST_F(AdminRunTimeTest, ChangingMethodsAreRefusedToClientsOutsideTheList) {
    const std::string project = ReadFile(ProjectPath());
    // Each request would leave a trace if it were carried out: a host action, a changed project,
    // an interval of 3, missing history rows or an ended program. The checks after the loop look
    // for these.
    const std::pair<const char*, std::string> changes[] = {
        {"SetSystemTime", Enveloped("<SetSystemTime UpdateInterval=\"3\" DateTime=\"2024-02-29T13:04:05Z\"/>")},
        {"SetNetWorkParameter", NetworkRequest("10.1.2.3")},
        {"SetParameter", "<Parameter><SerialPort><Port Name=\"COM1\" Mode=\"1\"/></SerialPort></Parameter>"},
        {"SetSerialPortParameter", Enveloped("<SetSerialPortParameter/>")},
        {"SetCommand", Enveloped("<SetCommand nActionID=\"0\"/>")},
        {"DeleteAllHistory", Enveloped("<DeleteAllHistory ItemName=\"Counter\"/>")},
        {"DeleteHistoryList", Enveloped("<DeleteHistoryList><SQL ItemName=\"Counter\" StartTime=\"2000-01-01\" "
                                        "EndTime=\"2100-01-01\"/></DeleteHistoryList>")},
    };
    for (const auto& [method, request] : changes) {
        const HttpReply reply = AdminFrom(kOtherClient, method, request);
        EXPECT_EQ(reply.status, 500) << method;
        EXPECT_NE(reply.body.find("<soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code>"),
                  std::string::npos)
            << method << reply.raw;
    }
    // Reading methods answer everyone.
    EXPECT_EQ(AdminFrom(kOtherClient, "GetFirmWareInfo", "").status, 200);
    EXPECT_NE(AdminFrom(kOtherClient, "GetHistoryList",
                        Enveloped("<GetHistoryList><History ItemName=\"Counter\" StartTime=\"2000\" EndTime=\"2100\" "
                                  "NumValues=\"10\" IncludeBounds=\"true\"/></GetHistoryList>"))
                  .body.find("ItemName=\"Counter\""),
              std::string::npos);

    EXPECT_TRUE(HostActions().empty());
    EXPECT_EQ(ReadFile(ProjectPath()), project);
    // The four rows are those Prepare() inserted, three of Counter and one of Tank1. Either delete
    // request would have lowered the count.
    EXPECT_EQ(HistorySql("SELECT count(*) FROM TagList;"), "4\n");
    EXPECT_EQ(Admin("GetSystemTime", "").body.find("UpdateInterval=\"3\""), std::string::npos);
    EXPECT_EQ(Admin("GetFirmWareInfo", "").status, 200) << "the runtime still runs";
}

}  // namespace
}  // namespace velmora::testing
