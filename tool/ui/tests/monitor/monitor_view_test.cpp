// Monitoring from the tag view against the real runtime: the device is a
// libmodbus server that the runtime polls, a libmodbus master changes the
// runtime's memory tags, frames land in the event view, writes go through the
// task queue, and Stop Monitor returns at once while the runtime is paused.
#include <gtest/gtest.h>
#include <signal.h>

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <chrono>

#include "dialogs/dialog_ids.h"
#include "dialogs/dlg_write_value.h"
#include "frame/command_ids.h"
#include "monitor/monitor_session.h"
#include "monitored_runtime.h"
#include "support/modbus_master.h"
#include "views/event_view.h"
#include "views/tag_columns.h"

namespace velmora::tool::testing {
namespace {

using namespace std::chrono_literals;
using velmora::testing::PumpUntil;
using Clock = std::chrono::steady_clock;

class MonitorViewTest : public MonitoredRunTimeTest {
protected:
    void SetUp() override {
        MonitoredRunTimeTest::SetUp();
        if (HasFatalFailure()) return;
        host = new wxFrame(nullptr, wxID_ANY, "monitor", wxDefaultPosition, wxSize(900, 600));
        view = new CTagView(host, *doc);
        events = new CEventView(host);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view, 2, wxEXPAND);
        sizer->Add(events, 1, wxEXPAND);
        host->SetSizer(sizer);
        views.view = view;
        session = std::make_unique<CMonitorSession>(*doc, view);
        session->Source().SetGatewayPort(static_cast<uint16_t>(runtime.WebPort()));
        view->SetHooks({nullptr, [this](const std::string& item, const std::string& value) {
                            session->PostWriteValue(item, value);
                        }, {}});
        host->Show();
        PumpUntil([this] { return view->IsShownOnScreen(); });
        doc->SelectNode(pump);
    }
    void TearDown() override {
        session.reset();
        views.view = nullptr;
        if (host) host->Destroy();
        velmora::testing::PumpFor(20ms);
        MonitoredRunTimeTest::TearDown();
    }

    // Pumps until the level's row shows the value with good quality.
    bool ShowsLevel(const std::string& value) {
        return PumpUntil([&] { return Cell(kColValue) == value && Cell(kColQuality) == "Good"; }, 20s);
    }
    std::string Cell(int column, long row = 0) const { return view->GetItemText(row, column).utf8_string(); }
    // The rows of the tags whose names start so.
    std::vector<long> RowsNamed(const std::string& prefix) const {
        std::vector<long> rows;
        for (long row = 0; row < view->GetItemCount(); ++row) {
            if (Cell(kColName, row).rfind(prefix, 0) == 0) rows.push_back(row);
        }
        return rows;
    }
    bool EventLineStartsWith(int level, const std::string& prefix) const {
        for (std::size_t i = 0; i < events->LineCount(); ++i) {
            const EventLine& line = events->Line(i);
            if (line.level == level && line.text.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
    bool WaitForEvent(int level, const std::string& prefix) {
        return PumpUntil([&] { return EventLineStartsWith(level, prefix); }, 20s);
    }

    wxFrame* host = nullptr;
    CTagView* view = nullptr;
    CEventView* events = nullptr;
    std::unique_ptr<CMonitorSession> session;
};

TEST_F(MonitorViewTest, ShowsDeviceAndMemoryValuesWithQualitiesFollowsChangesAndLogsFrames) {
    session->Source().SetVariablesShown(true);
    session->StartMonitor();
    EXPECT_TRUE(ShowsLevel("4321")) << runtime.Output();
    EXPECT_FALSE(Cell(kColTimestamp).empty());
    EXPECT_TRUE(PumpUntil([&] { return counter->GetValueText() == "7" && counter->GetQuality() == kToolQualityGood; },
                          20s));

    field.SetHolding(kFieldRegister, 99);
    EXPECT_TRUE(ShowsLevel("99"));
    velmora::testing::CModbusMaster master(doc->Model().Servers.Port);
    ASSERT_TRUE(master.Connect());
    ASSERT_TRUE(master.WriteRegister(counter->ModbusAddr, 31));
    EXPECT_TRUE(PumpUntil([&] { return counter->GetValueText() == "31"; }, 20s));

    EXPECT_TRUE(WaitForEvent(kEventFrameSent, "Field.Line.Pump.(TX) "));
    EXPECT_TRUE(WaitForEvent(kEventFrameReceived, "Field.Line.Pump.(RX) "));
    view->RunCommand(ID_TAG_SHOW_FRAME);  // server frames from now on
    ASSERT_TRUE(master.ReadRegister(counter->ModbusAddr));
    EXPECT_TRUE(WaitForEvent(kEventFrameReceived, "(RX) "));

    session->StopMonitor();
    EXPECT_EQ(Cell(kColQuality), "Uncertain");
    EXPECT_TRUE(Cell(kColTimestamp).empty());
}

TEST_F(MonitorViewTest, ValuesWrittenFromTheViewReachTheDeviceAndTheNewerOfTwoWins) {
    session->StartMonitor();
    ASSERT_TRUE(ShowsLevel("4321")) << runtime.Output();
    view->SelectRow(0);
    wxTEST_DIALOG(view->RunCommand(ID_TAG_SET_VALUE), ExpectDialog<CDlgWriteValue>([](CDlgWriteValue& dialog) {
                      static_cast<wxTextCtrl*>(dialog.FindWindow(IDC_WRITE_VALUE_TEXT))->SetValue("555");
                      return dialog.TakeValue() ? wxID_OK : wxID_CANCEL;
                  }));
    EXPECT_TRUE(PumpUntil([&] { return field.Holding(kFieldRegister) == 555; }, 20s)) << runtime.Output();
    EXPECT_TRUE(WaitForEvent(kEventInfo, "'Level' succeed to write value!"));
    EXPECT_TRUE(ShowsLevel("555"));

    session->PostWriteValue(level->GetFullName(), "1000");
    session->PostWriteValue(level->GetFullName(), "2000");
    EXPECT_TRUE(ShowsLevel("2000"));
    velmora::testing::PumpFor(1500ms);  // long enough for a stray older write to land
    EXPECT_EQ(field.Holding(kFieldRegister), 2000);
}

TEST_F(MonitorViewTest, StopMonitorReturnsAtOnceWhileTheRuntimeIsPausedMidReply) {
    session->StartMonitor();
    ASSERT_TRUE(ShowsLevel("4321")) << runtime.Output();
    ASSERT_EQ(kill(runtime.Pid(), SIGSTOP), 0);
    velmora::testing::PumpFor(800ms);  // the monitor is now waiting for a reply

    const auto start = Clock::now();
    session->StopMonitor();
    const auto took = Clock::now() - start;
    EXPECT_LT(took, 1500ms);  // the reply wait is 10 s
    EXPECT_FALSE(doc->IsMonitoring());
    EXPECT_EQ(Cell(kColQuality), "Uncertain");
    ASSERT_EQ(kill(runtime.Pid(), SIGCONT), 0);
}

// A gateway whose project lacks tags of the tool's project: the tags both
// have are live and good, the others bad without a value, although one Read
// holds both kinds.
TEST_F(MonitorViewTest, AGatewayWithASmallerProjectShowsItsTagsLiveAndTheOthersBad) {
    for (int i = 0; i < 60; ++i) {  // with the level, two Read requests of 51 and 10 items, both mixed
        AddTag(*pump, "Absent" + std::to_string(i), level->RegisterID, std::to_string(100 + i), kTypeWord,
               kModbusHoldingRegisters, 100 + i);
    }
    CTagItem& absentVariable = AddVariable(doc->Model(), "AbsentVariable", kTypeWord, kModbusHoldingRegisters, 300);
    doc->SelectNode(pump->GetChannel());
    doc->SelectNode(pump);
    ASSERT_EQ(RowsNamed("Absent").size(), 60u);
    ASSERT_EQ(RowsNamed("Level").size(), 1u);
    const long levelRow = RowsNamed("Level")[0];
    const auto showsLevel = [&](const std::string& value) {
        return PumpUntil(
            [&] { return Cell(kColValue, levelRow) == value && Cell(kColQuality, levelRow) == "Good"; }, 20s);
    };
    session->Source().SetVariablesShown(true);
    session->StartMonitor();

    EXPECT_TRUE(showsLevel("4321")) << runtime.Output();
    EXPECT_TRUE(PumpUntil([&] { return counter->GetValueText() == "7" && counter->GetQuality() == kToolQualityGood; },
                          20s));
    const auto absentShownBad = [&] {
        for (long row : RowsNamed("Absent")) {
            if (Cell(kColQuality, row) != "Bad" || !Cell(kColValue, row).empty()) return false;
        }
        return true;
    };
    EXPECT_TRUE(PumpUntil(absentShownBad, 20s));
    EXPECT_TRUE(PumpUntil([&] { return absentVariable.GetQuality() == kToolQualityBad; }, 20s));
    field.SetHolding(kFieldRegister, 77);
    EXPECT_TRUE(showsLevel("77")) << "the shared tag stays live";
}

// Local PC monitoring of a runtime whose profile's web port another program
// holds: the tool shares the runtime's profile, finds the port the runtime
// really serves and shows live values without failed calls.
class LocalPortMonitorViewTest : public MonitorViewTest {
protected:
    LocalPortMonitorViewTest() { holdProfileWebPort = true; }
    void SetUp() override {
        MonitorViewTest::SetUp();
        if (HasFatalFailure()) return;
        ::setenv("XDG_CONFIG_HOME", runtime.Folder().c_str(), 1);  // the fixture's home gives it back
        doc->Model().Servers.WhichPort = 2;
        doc->SetLocalMode(true);
    }
};

TEST_F(LocalPortMonitorViewTest, LocalPCShowsTheValuesOfThePortTheRunTimeServes) {
    session->StartMonitor();
    EXPECT_TRUE(ShowsLevel("4321")) << runtime.Output();
    session->StopMonitor();
    for (std::size_t i = 0; i < events->LineCount(); ++i) {
        EXPECT_EQ(events->Line(i).text.find("Failed to call"), std::string::npos) << events->Line(i).text;
    }
}

}  // namespace
}  // namespace velmora::tool::testing
