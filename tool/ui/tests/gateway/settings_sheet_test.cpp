// The gateway settings sheet against the real runtime: its reads show the
// runtime's figures, its changing actions reach the runtime's recorded host.
#include <wx/button.h>

#include <algorithm>

#include "common/profile_store.h"
#include "gateway/option_prop_sheet.h"
#include "gateway_fixture.h"
#include "support/scripted_http_server.h"
#include "support/wait_until.h"

namespace velmora::tool::testing {
namespace {

using namespace std::chrono_literals;

// Compares whole lines, so "Reboot" does not match a line that merely starts with it.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST_F(GatewayTest, SheetReadsTheGatewaysMemoryFirmwareAndClock) {
    ASSERT_TRUE(StartRunTime());
    // Building the sheet is enough to read the memory figures: no call comes in between, yet the
    // 'System' line is the first event expected below.
    COptionPropSheet sheet(nullptr, *links, 0, "Gateway Parameter Setting");
    CSystemPage& system = sheet.System();
    // 5242880K of 8388608K is 62.5 percent, shown as 62%. The total is 8 GiB, more bytes than 32
    // bits can count, so a narrower calculation would show up here.
    EXPECT_EQ(TextOf(system, IDC_MEMORY_LOAD), "62%");  // the recording host's figures, past 4 GiB
    EXPECT_EQ(TextOf(system, IDC_MEMORY_TOTAL), "8388608K");
    EXPECT_EQ(TextOf(system, IDC_MEMORY_USED), "5242880K");
    EXPECT_TRUE(system.IsRefreshing());

    sheet.Firmware().ReadFirmware();
    // With start position 0, rfind can match only at the beginning, which makes this a prefix test
    // that leaves the rest of the name open.
    EXPECT_EQ(TextOf(sheet.Firmware(), IDC_FIRMWARE_NAME).rfind("Velmora Build: ", 0), 0u);

    CPageSystemTime& time = sheet.Time();
    // The clock moves on, so only the length of the shown time is checked, not its digits.
    EXPECT_EQ(TextOf(time, IDC_TIME_PC).size(), 19u) << TextOf(time, IDC_TIME_PC);
    SetTextOf(time, IDC_TIME_INTERVAL, "25");
    time.WriteGatewayTime();
    // Overwrites the field after 25 was sent, so the 25 expected after the read can only have come
    // back from the gateway.
    SetTextOf(time, IDC_TIME_INTERVAL, "0");
    time.ReadGatewayTime();
    EXPECT_EQ(TextOf(time, IDC_TIME_INTERVAL), "25");
    EXPECT_EQ(TextOf(time, IDC_TIME_GATEWAY).size(), 19u) << TextOf(time, IDC_TIME_GATEWAY);
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"Succeed to get 'System' parameter",
                                                        "Succeed to get 'Firmware' parameter",
                                                        "Succeed to set 'Time' parameter",
                                                        "Succeed to get 'Time' parameter"}));
    // The host's record is a file written by another process and may appear later than the reply,
    // so it is polled for up to ten seconds.
    ASSERT_TRUE(velmora::testing::WaitUntil([&] { return !HostActions().empty(); }, 10s));
    EXPECT_EQ(HostActions().front().rfind("SetLocalTime ", 0), 0u);
}

// The actions of the SetCommand requests a peer received.
std::vector<std::string> SentActions(client::testing::CScriptedHttpServer& peer) {
    std::vector<std::string> actions;
    for (const std::string& request : peer.Requests()) {
        const std::size_t at = request.find("nActionID=\"");
        if (at != std::string::npos) actions.push_back(request.substr(at + 11, request.find('"', at + 11) - at - 11));
    }
    return actions;
}

// A scripted server takes the runtime's place here because the test needs the raw requests, to see
// which actions were sent and in which order.
TEST_F(GatewayTest, SystemButtonsAskFirstAndSendTheirActions) {
    struct Step {
        SystemButton button;
        int answer;  // to the question; 0 when none may come
        std::vector<std::string> actions;
    };
    struct Case {
        int mode;
        std::vector<Step> steps;
    };
    // In mode 0, Backup, Delete and Recover ask first and send one action, and No sends none;
    // Reboot sends "1" without asking. In mode 1 no question comes, and Delete and Recover send
    // other actions than in mode 0, each followed by the "1" of a reboot.
    const Case cases[] = {
        {0,
         {{SystemButton::kBackup, wxID_YES, {"6"}},
          {SystemButton::kDelete, wxID_NO, {}},
          {SystemButton::kDelete, wxID_YES, {"2"}},
          {SystemButton::kRecover, wxID_YES, {"3"}},
          {SystemButton::kReboot, 0, {"1"}}}},
        {1,
         {{SystemButton::kDelete, 0, {"4", "1"}},
          {SystemButton::kRecover, 0, {"5", "1"}},
          {SystemButton::kBackup, 0, {"6"}}}},
    };
    for (const Case& c : cases) {
        // A new server for each mode, so its list of requests starts empty, in step with the
        // counter below.
        client::testing::CScriptedHttpServer gateway({{client::testing::OkReply("")}});
        links->webPort = static_cast<uint16_t>(gateway.Port());
        doc->Model().Settings.GatewayIP = "127.0.0.1";
        COptionPropSheet sheet(nullptr, *links, c.mode, "Gateway Parameter Setting");
        // Counts the actions already checked, so that each step is compared with the new ones
        // only. In mode 0 it is 1 after Backup, stays 1 when Delete is answered No, and the Yes
        // after that leaves just "2" as new.
        std::size_t sent = 0;
        for (const Step& step : c.steps) {
            std::string question;
            bool asked = false;
            if (step.answer != 0) {
                wxTEST_DIALOG(sheet.System().RunAction(step.button), ExpectMessage(question, step.answer));
                EXPECT_FALSE(question.empty());
            } else {
                wxTEST_DIALOG(sheet.System().RunAction(step.button), NoDialog(asked));
                EXPECT_FALSE(asked);
            }
            const std::vector<std::string> actions = SentActions(gateway);
            // Stops the test before begin() + sent could point past the end of the list.
            ASSERT_GE(actions.size(), sent);
            EXPECT_EQ(std::vector<std::string>(actions.begin() + sent, actions.end()), step.actions) << c.mode;
            sent = actions.size();
        }
    }
}

TEST_F(GatewayTest, RebootReachesTheRunTimesHost) {
    ASSERT_TRUE(StartRunTime());
    COptionPropSheet sheet(nullptr, *links, 0, "Gateway Parameter Setting");
    // Drops the line logged by the memory read of the new sheet, so that the reboot line stands
    // alone at the end.
    events.Texts();
    sheet.System().RunAction(SystemButton::kReboot);
    // The log line tells that the request succeeded; the recorded line tells that it reached the
    // host, which may take a moment longer.
    EXPECT_TRUE(velmora::testing::WaitUntil([&] { return Contains(HostActions(), "Reboot"); }, 10s));
    EXPECT_EQ(events.Texts(), std::vector<std::string>{"Succeed to reboot gateway"});
}

TEST_F(GatewayTest, EthernetSettingSendsOnlyAnAcceptableAddressAndThenUsesIt) {
    ASSERT_TRUE(StartRunTime());
    COptionPropSheet sheet(nullptr, *links, 0, "Gateway Parameter Setting");
    CPageEthernet& ethernet = sheet.Ethernet();
    // This address comes from the document, where StartRunTime put it; the new address and the
    // mask are what the page offers before a setting has been stored.
    EXPECT_EQ(TextOf(ethernet, IDC_ETH_CURRENT), "127.0.0.1");
    EXPECT_EQ(TextOf(ethernet, IDC_ETH_NEW), "192.168.1.88");
    EXPECT_EQ(TextOf(ethernet, IDC_ETH_MASK), "255.255.255.0");
    events.Texts();

    // Each address fails a different check: no dots, a number above 255, a first number within the
    // multicast range 224 to 239, and a host part of all ones under the mask 255.255.255.0.
    const std::pair<const char*, const char*> refused[] = {
        {"19216818", "Please input IP address"},
        {"300.1.1.1", "'300.1.1.1' is not an address of four numbers 0-255."},
        {"239.1.1.1", "IP address is multicast!"},
        {"10.1.2.255", "IP address is broastcast!"},
    };
    for (const auto& [address, text] : refused) {
        SetTextOf(ethernet, IDC_ETH_NEW, address);
        std::string message;
        wxTEST_DIALOG(ethernet.SendSetting(), ExpectMessage(message, wxID_OK));
        EXPECT_EQ(message, text);
    }
    // This one passes the address checks, so a question comes up instead of an error, and No must
    // stop the sending.
    SetTextOf(ethernet, IDC_ETH_NEW, "127.0.0.1");
    std::string question;
    wxTEST_DIALOG(ethernet.SendSetting(), ExpectMessage(question, wxID_NO));
    EXPECT_EQ(question, "Are you sure to reset ip address of gateway?");
    // The log was last emptied before the refused addresses, so this covers them as well as the
    // declined question.
    EXPECT_TRUE(events.Texts().empty()) << "nothing sent";

    SetTextOf(ethernet, IDC_ETH_NEW, "10.1.2.3");
    SetTextOf(ethernet, IDC_ETH_GATEWAY, "10.1.2.1");
    ethernet.SendSetting();
    EXPECT_EQ(events.Texts(), std::vector<std::string>{"Succeed to set 'Ethernet Setting' parameter"});
    ASSERT_TRUE(velmora::testing::WaitUntil([&] { return !HostActions().empty(); }, 10s));
    // Address, mask and gateway in this order; the mask is the one the page offered, since the
    // test never changes it.
    EXPECT_EQ(HostActions(), std::vector<std::string>{"SetIPAddress 10.1.2.3 255.255.255.0 10.1.2.1"});
    EXPECT_EQ(TextOf(ethernet, IDC_ETH_CURRENT), "10.1.2.3");
    EXPECT_EQ(doc->Model().Settings.GatewayIP, "10.1.2.3");
    EXPECT_EQ(ReadRegString(kToolCompany, kToolApplication, "Adapter", "IP", ""), "10.1.2.3");
    EXPECT_EQ(ReadRegString(kToolCompany, kToolApplication, "Adapter", "GateWay", ""), "10.1.2.1");
    // Exactly one call for the whole test, so neither the refused addresses nor the declined
    // question led to it.
    EXPECT_EQ(monitorModeShown, 1);

    wxCommandEvent loginWeb(wxEVT_BUTTON, IDC_ETH_LOGIN_WEB);
    ethernet.FindWindow(IDC_ETH_LOGIN_WEB)->GetEventHandler()->ProcessEvent(loginWeb);
    // The link uses the address just set, with port 80 and not the runtime's port held in webPort.
    EXPECT_EQ(shell.urls, std::vector<std::string>{"http://10.1.2.3:80"});
}

TEST_F(GatewayTest, ApplyTakesAnEditedCurrentAddress) {
    doc->Model().Settings.GatewayIP = "127.0.0.1";
    // A free port with nobody listening: the sheet has to open even though its first read fails.
    links->webPort = static_cast<uint16_t>(velmora::testing::PickFreePort());
    COptionPropSheet sheet(nullptr, *links, 0, "Gateway Parameter Setting");
    wxWindow* apply = sheet.FindWindow(wxID_APPLY);
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(apply->IsEnabled());
    // SetValue on a text control sends wxEVT_TEXT as typing does, and that event is how the sheet
    // can learn of the edit and enable Apply.
    SetTextOf(sheet.Ethernet(), IDC_ETH_CURRENT, "10.9.8.7");
    EXPECT_TRUE(apply->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, wxID_APPLY);
    apply->GetEventHandler()->ProcessEvent(click);
    // Disabled again once the address is taken over, until the next edit.
    EXPECT_FALSE(apply->IsEnabled());
    EXPECT_EQ(doc->Model().Settings.GatewayIP, "10.9.8.7");
    EXPECT_TRUE(doc->IsModified());
    // Refreshing goes on only after a successful first read; compare the sheet opened on the
    // running gateway, where it is expected to be on.
    EXPECT_FALSE(sheet.System().IsRefreshing()) << "no gateway answered the memory read";
}

}  // namespace
}  // namespace velmora::tool::testing
