// Devices copied or cut in the project tree and pasted through the Edit menu,
// in English and in Chinese: a pasted device takes the station after the
// target channel's last device and a unit no other device of the project
// serves, and the event view says which.
#include "app/ui_strings.h"
#include "common/language_table.h"
#include "desktop_window.h"
#include "frame/command_ids.h"
#include "nodes/channel_node.h"
#include "projectfile/project_file.h"
#include "support/project_builder.h"
#include "support/wx_test_app.h"
#include "ui_fixture.h"
#include "views/event_view.h"

namespace velmora::tool::testing {
namespace {

using velmora::testing::PumpUntil;

constexpr uint16_t kLangChinese = 2052;

class DevicePaste : public UiTest, public ::testing::WithParamInterface<uint16_t> {
protected:
    // Two channels of one driver: Line with Pump (device 5 on unit 1), Other
    // with Fan (device 9 on unit 2); each device serves a Word at holding register 1.
    CMainFrame& OpenPlant() {
        CProjectModel model;
        CDriverNode& driver = AddDriver(model, "Plant", "netmbap");
        CDeviceNode& pump = AddDevice(AddChannel(driver, "Line"), "Pump", 1);
        pump.StationID = "5";
        AddTag(pump, "Speed", 3, "1", kTypeWord, kModbusHoldingRegisters, 1);
        CDeviceNode& fan = AddDevice(AddChannel(driver, "Other"), "Fan", 2);
        fan.StationID = "9";
        AddTag(fan, "Blade", 3, "1", kTypeWord, kModbusHoldingRegisters, 1);
        std::string error;
        EXPECT_TRUE(SaveProjectFile(model, folder / "plant.zvp", error)) << error;

        SelectAndStoreToolLanguage(GetParam());
        CMainFrame& main = OpenFrame();
        EXPECT_TRUE(Doc().OnOpenDocument(folder / "plant.zvp"));
        wxChildFocusEvent focus(&main.ProjectTree());  // the Edit menu acts on the tree
        main.ProcessWindowEvent(focus);
        return main;
    }

    CChannelNode& Channel(std::size_t index) { return *Doc().FindDriver("Plant")->Channels().GetAt(index); }

    void Select(CProjectNode& node) {
        CGroupView& tree = frame->ProjectTree();
        tree.SelectItem(tree.ItemOf(node));
        ASSERT_EQ(Doc().GetCurrentNode(), &node);
    }

    // Whether the event view shows the line after its first `seen` lines, once
    // it has come (lines logged before may still be on their way).
    bool Shows(std::size_t seen, const std::string& line) {
        const CEventView& events = frame->EventView();
        return PumpUntil([&] {
            for (std::size_t i = seen; i < events.LineCount(); ++i)
                if (events.Line(i).text == line) return true;
            return false;
        });
    }

    std::string Logged(const std::string& device, int station, int unit) const {
        const std::string s = std::to_string(station);
        const std::string u = std::to_string(unit);
        return GetParam() == kLangChinese ? "已粘贴设备“" + device + "”：设备标识 " + s + "，Modbus 站号 " + u + "。"
                                          : "Device '" + device + "' pasted: Device ID " + s + ", Modbus Station " + u + ".";
    }
};

TEST_P(DevicePaste, APastedOrMovedDeviceTakesTheNextStationAndAUnitNoOtherDeviceServes) {
    CMainFrame& main = OpenPlant();
    CChannelNode& line = Channel(0);
    CChannelNode& other = Channel(1);
    CDeviceNode& fan = *other.Devices().GetAt(0);
    const std::size_t seen = main.EventView().LineCount();

    // Copied: the Part's next unit after Pump's (2) is Fan's, so it goes on to 3.
    Select(*line.Devices().GetAt(0));
    ASSERT_TRUE(ClickMenuItem(main, ID_EDIT_COPY));
    Select(line);
    ASSERT_TRUE(ClickMenuItem(main, ID_EDIT_PASTE));
    ASSERT_EQ(line.Devices().GetCount(), 2u);
    const CDeviceNode& copy = *line.Devices().GetAt(1);
    EXPECT_EQ(copy.StationID, "6");
    EXPECT_EQ(copy.DeviceID, 3);
    EXPECT_TRUE(Shows(seen, Logged("Plant.Line.Pump1", 6, 3)));

    // Cut and pasted under Fan: the next unit after Fan's (3) is the copy's, so 4.
    Select(*line.Devices().GetAt(0));
    ASSERT_TRUE(ClickMenuItem(main, ID_EDIT_CUT));
    ASSERT_EQ(line.Devices().GetCount(), 1u);
    Select(other);
    ASSERT_TRUE(ClickMenuItem(main, ID_EDIT_PASTE));
    ASSERT_EQ(other.Devices().GetCount(), 2u);
    const CDeviceNode& moved = *other.Devices().GetAt(1);
    EXPECT_EQ(moved.Name, "Pump");
    EXPECT_EQ(moved.StationID, "10");
    EXPECT_EQ(moved.DeviceID, 4);
    EXPECT_TRUE(Shows(seen, Logged("Plant.Other.Pump", 10, 4)));

    // Each device's Word stays served in its own unit.
    CModbusRegistry& registry = Doc().Model().Registry();
    for (const CDeviceNode* device : std::initializer_list<const CDeviceNode*>{&fan, &copy, &moved}) {
        ASSERT_EQ(device->Tags().GetCount(), 1u) << device->Name;
        EXPECT_EQ(registry.GetTag(device->GetUnit(), kModbusHoldingRegisters, 1), device->Tags().GetAt(0))
            << device->Name;
    }
    EXPECT_NE(fan.GetUnit(), copy.GetUnit());
    EXPECT_NE(copy.GetUnit(), moved.GetUnit());
    main.Update();
    velmora::testing::PumpFor(std::chrono::milliseconds(300));  // let it paint
    SaveScreen(GetParam() == kLangChinese ? "tool_device_paste_zh" : "tool_device_paste_en");
}

INSTANTIATE_TEST_SUITE_P(Languages, DevicePaste, ::testing::Values(uint16_t{kLangEnglish}, kLangChinese),
                         [](const auto& info) { return info.param == kLangEnglish ? "English" : "Chinese"; });

}  // namespace
}  // namespace velmora::tool::testing
