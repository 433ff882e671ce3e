/*
 * Loads small project files and texts through the real XML reader and checks the tree that
 * results: drivers, channels, devices, groups, tags and the memory variables after them. The tests
 * then follow the same objects into slavekit, where a registered cell holds the address of its tag
 * object, so lookups are compared with pointers into the tree. Destroying the tree is part of what
 * is tested, because units and plug-ins must be given back in order. Slavekit units are found by
 * number and not through a tree, so a unit left behind would be visible to a later test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_ops.h"
#include "common/tag_scaling.h"
#include "project/run_channel.h"
#include "project/run_tag.h"
#include "project_test_support.h"

namespace velmora {
namespace {

using test::HandleAt;
using test::HandleOf;
using test::LoadFixture;
using test::LogCapture;

TEST(ProjectTree, GoldenProjectReadsEveryNodeKind) {
    LogCapture log;
    auto tree = LoadFixture("full.zvp");
    ASSERT_EQ(tree->DriverCount(), 3);

    const CRunDriver& net = tree->Driver(0);
    EXPECT_EQ(net.Name(), "Net1");
    EXPECT_EQ(net.PluginName(), "netmbap");
    EXPECT_EQ(net.PluginType(), 1);
    EXPECT_EQ(net.PollingTime(), 500);
    ASSERT_EQ(net.ChildCount(), 1);
    // Driver::Channel returns the base type, so the cast also checks that PluginType 1 made a
    // network channel. The pointer form gives null on a mismatch, and the ASSERT ends the test
    // before anything reads through it.
    const auto* channel = dynamic_cast<const CRunNetChannel*>(&net.Channel(0));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->Name(), "Channel_1");
    EXPECT_EQ(channel->IP(), "10.0.0.5");
    EXPECT_EQ(channel->Port(), 1502);
    EXPECT_EQ(channel->TimeOut(), 300);
    EXPECT_EQ(channel->ChannelHandle(), 0u);
    ASSERT_EQ(channel->ChildCount(), 2);

    const CRunDevice& device = channel->Device(0);
    EXPECT_EQ(device.Name(), "Device1");
    EXPECT_EQ(device.DeviceID(), 1);
    EXPECT_EQ(device.StationID(), "7");
    EXPECT_EQ(device.IntervalDelay(), 10);
    EXPECT_EQ(device.WriteDelay(), 20);
    EXPECT_EQ(device.ByteOrder().wordSwap, 1);
    EXPECT_EQ(device.ByteOrder().dwordSwap, 4);
    EXPECT_EQ(device.ByteOrder().floatSwap, 7);
    EXPECT_EQ(device.WordAdjacentSpan(), 3);
    EXPECT_EQ(device.WordMaxSpan(), 40);
    EXPECT_EQ(device.BitAdjacentSpan(), 5);
    EXPECT_EQ(device.BitMaxSpan(), 80);
    ASSERT_EQ(device.TagCount(), 3);
    ASSERT_EQ(device.ChildCount(), 1);
    EXPECT_EQ(device.Group(0).Name(), "Group1");
    ASSERT_EQ(device.Group(0).TagCount(), 1);

    const CRunTag& t1 = device.Tag(0);
    EXPECT_EQ(t1.Name(), "T1");
    EXPECT_EQ(t1.RegisterID(), 3);
    EXPECT_EQ(t1.Address(), "40001");
    EXPECT_EQ(t1.DataType(), kTypeWord);
    EXPECT_EQ(t1.ModbusType(), 3);
    EXPECT_EQ(t1.ModbusAddr(), 1);
    EXPECT_EQ(t1.Writable(), 1);
    EXPECT_EQ(t1.Description(), "level & flow");
    EXPECT_EQ(t1.SaveToHistory(), 2);
    EXPECT_EQ(t1.Quality(), kQualityUncertain);
    ASSERT_NE(t1.Scaling(), nullptr);
    EXPECT_EQ(t1.Scaling()->Bias, 1.5);
    EXPECT_EQ(t1.Scaling()->MaxEngRange, 1000);
    // The shift is the position of the lowest set bit of the mask: 0x30 is binary 110000, so the
    // field starts at bit 4.
    EXPECT_EQ(device.Tag(1).Mask(), 0x30u);
    EXPECT_EQ(device.Tag(1).Shift(), 4);

    const CTagScaling* defaults = device.Tag(2).Scaling();
    ASSERT_NE(defaults, nullptr) << "EnableScaling without Conversion keeps the defaults";
    EXPECT_EQ(defaults->Bias, 0);
    EXPECT_EQ(defaults->MinEngRange, 0);
    EXPECT_EQ(defaults->MaxEngRange, 1000);
    EXPECT_EQ(defaults->MinRawRange, 0);
    EXPECT_EQ(defaults->MaxRawRange, 10);

    const auto* serial = dynamic_cast<const CRunSerialChannel*>(&tree->Driver(1).Channel(0));
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->Port(), 11);
    EXPECT_EQ(serial->Baud(), 19200);
    EXPECT_EQ(serial->DataBits(), 7);
    EXPECT_EQ(serial->Parity(), 2);
    EXPECT_EQ(serial->Stop(), 2);
    EXPECT_EQ(serial->Flow(), 1);
    EXPECT_EQ(serial->TimeOut(), 1500);
    // 259 is 0x103, and its low byte is 3. Only DeviceID() is cut down like this: the registration
    // test finds this device's unit under the full number 259.
    EXPECT_EQ(serial->Device(0).DeviceID(), 3) << "the low 8 bits of DeviceID 259";

    EXPECT_EQ(tree->Driver(2).ChildCount(), 0) << "PluginType 3 makes no channels";

    // Two plug-ins are not there: each is kept with its log line.
    const std::string library = (ProgramFolder() / "Plugin" / "netmbap.so").string();
    // The ASSERT keeps lines[0] from being read out of an empty vector. Level 1 marks a failed
    // load; a successful one is logged with level 0.
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0], std::make_pair(1, "Failed to Load  '" + library + "'!"));
    EXPECT_EQ(log.lines.size(), 3u);
    EXPECT_FALSE(net.PluginLoaded());
}

TEST(ProjectTree, VarsGiveStatusTagsAndMemoryTags) {
    auto tree = LoadFixture("full.zvp");
    const CRunDevice& device = tree->Driver(0).Channel(0).Device(0);
    ASSERT_NE(device.StatusTag(), nullptr);
    EXPECT_EQ(device.StatusTag()->Name(), "$.Net1.Channel_1.Device1.CommStatus");
    EXPECT_EQ(device.StatusTag()->Writable(), 0);
    EXPECT_EQ(tree->Driver(0).Channel(0).Device(1).StatusTag(), nullptr);

    std::vector<std::string> names;
    for (int i = 0; i < tree->Variables().TagCount(); ++i) names.push_back(tree->Variables().Tag(i).Name());
    // The list is in file order. An element that became a device's status tag is not in it, and
    // names with dots stay whole, whatever their number of parts.
    EXPECT_EQ(names, (std::vector<std::string>{"Level", "Flag", "a.b", "a.b.c.d", "NoUnit"}));

    const CRunDevice& vars = tree->Variables();
    // Writable follows from the Modbus area here: coils and holding registers can be written by a
    // master, while inputs cannot.
    EXPECT_EQ(vars.Tag(0).Writable(), 1) << "holding registers";
    EXPECT_EQ(vars.Tag(1).Writable(), 1) << "coils";
    EXPECT_EQ(vars.Tag(2).Writable(), 0) << "input registers";
    EXPECT_EQ(vars.Tag(3).Writable(), 0) << "ModbusType 4";
    EXPECT_EQ(vars.Tag(4).Writable(), 0) << "discrete inputs";
    EXPECT_EQ(vars.Tag(1).ModbusID(), 2);
    EXPECT_EQ(vars.Tag(4).ModbusID(), 1) << "a missing ModbusID reads as unit 1";
    EXPECT_EQ(vars.Tag(0).Description(), "memory");
    EXPECT_EQ(vars.Tag(0).SaveToHistory(), 1);
}

TEST(ProjectTree, CellsAreRegisteredInSlavekitAndGoneAfterDeletion) {
    auto tree = LoadFixture("full.zvp");
    const CRunDevice& device1 = tree->Driver(0).Channel(0).Device(0);
    const CRunDevice& device2 = tree->Driver(0).Channel(0).Device(1);
    const CRunDevice& meter = tree->Driver(1).Channel(0).Device(0);
    SlaveDeviceHandle unit1 = device1.Unit();
    ASSERT_NE(unit1, nullptr);
    // Asking for a number that already exists returns the existing unit, so equal handles prove
    // that the tree registered its devices under 1 and 259.
    EXPECT_EQ(AddModbusDevice(1), unit1);
    EXPECT_EQ(AddModbusDevice(259), meter.Unit());

    const CRunDevice& vars = tree->Variables();
    struct Cell {
        SlaveDeviceHandle unit;
        int area;
        int address;
        const void* tag;
    };
    // Each row gives a unit, an area, an address and the tag expected there. A null tag means that
    // the address must read back as handle 0. Device tags, group tags, the status tag and memory
    // tags all share the cells of one unit, and vars.Tag(1) lands in the unit of the second
    // device.
    const Cell cells[] = {
        {unit1, 3, 1, &device1.Tag(0)},          {unit1, 3, 2, &device1.Tag(1)},
        {unit1, 2, 1, &device1.Tag(2)},          {unit1, 3, 10, &device1.Group(0).Tag(0)},
        {unit1, 1, 15, device1.StatusTag()},     {unit1, 3, 30, &vars.Tag(0)},
        {device2.Unit(), 0, 5, &vars.Tag(1)},    {unit1, 1, 7, &vars.Tag(4)},
        {meter.Unit(), 2, 5, &meter.Tag(0)},     {unit1, 1, 16, nullptr},
        {unit1, 3, 20, nullptr},                 {unit1, 3, 40, nullptr},
    };
    for (const Cell& cell : cells) {
        EXPECT_EQ(HandleAt(cell.unit, cell.area, cell.address), HandleOf(cell.tag))
            << "area " << cell.area << " address " << cell.address;
    }
    // Blocks are sized from BI, BO, AI and AO.
    for (auto [area, size] : {std::pair{1, 20}, {0, 30}, {2, 40}, {3, 60}}) {
        // Addresses count from 1, so the address equal to the block size is the last one accepted.
        // For area 1 with 20 cells, writing 20 succeeds and writing 21 returns 0.
        EXPECT_EQ(SetModbusValue(unit1, area, size, 1), 1);
        EXPECT_EQ(SetModbusValue(unit1, area, size + 1, 1), 0);
    }

    // From here on the pointers in cells are stale. The loop below uses cell.unit only to pick
    // rows by comparing, and makes its lookups through the fresh handle, so nothing is read
    // through an old pointer.
    tree.reset();
    SlaveDeviceHandle fresh = AddModbusDevice(1);
    for (const Cell& cell : cells) {
        if (cell.unit == unit1) {
            EXPECT_EQ(HandleAt(fresh, cell.area, cell.address), 0u);
        }
    }
    // Address 21 was refused while the project's block of 20 cells was in place. That it is
    // accepted now shows a newly made unit and not the old one.
    EXPECT_EQ(SetModbusValue(fresh, 1, 21, 1), 1) << "a new unit: the loaded one was given back";
    EXPECT_EQ(RemoveModbusDevice(fresh), 1);
}

TEST(ProjectTree, MissingAttributesAndForwardSearch) {
    LogCapture log;
    auto tree = LoadFixture("defaults.zvp");
    ASSERT_EQ(tree->DriverCount(), 2);
    EXPECT_EQ(tree->Driver(0).PluginType(), 0);
    EXPECT_EQ(tree->Driver(0).PollingTime(), 0);
    EXPECT_EQ(tree->Driver(0).ChildCount(), 0) << "no PluginType: no channels";
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].first, 1);
    EXPECT_NE(log.lines[0].second.find("nosuchplugin.so'"), std::string::npos);

    // The reference form throws std::bad_cast on a mismatch, so a wrong channel type fails the
    // test here without a separate null check.
    const auto& channel = dynamic_cast<const CRunNetChannel&>(tree->Driver(1).Channel(0));
    EXPECT_EQ(channel.Name(), "");
    EXPECT_EQ(channel.IP(), "");
    EXPECT_EQ(channel.Port(), 0);
    const CRunDevice& device = channel.Device(0);
    EXPECT_EQ(device.StationID(), "");
    EXPECT_EQ(device.WordMaxSpan(), 0);
    EXPECT_EQ(device.ChildCount(), 0) << "Groups before Tags is not found";
    ASSERT_EQ(device.TagCount(), 3);

    // With Version 0 the SubAddress is a bit number, and the mask is 1 shifted left by it: 1 << 3
    // is 8. Number 40 has no place in 32 bits and gives mask 0.
    EXPECT_EQ(device.Tag(0).Mask(), 8u) << "Version 0: bit number 3";
    EXPECT_EQ(device.Tag(0).Shift(), 3);
    EXPECT_EQ(device.Tag(1).Mask(), 0u) << "bit number 40 selects nothing";
    EXPECT_EQ(device.Tag(2).Scaling()->MaxRawRange, 10);

    SlaveDeviceHandle unit = device.Unit();
    // Zero and missing are different cases: a block size given as 0 makes a block without cells,
    // while a missing size falls back to 1024.
    EXPECT_EQ(SetModbusValue(unit, 1, 1, 1), 0) << "BI 0: empty block";
    EXPECT_EQ(SetModbusValue(unit, 0, 1024, 1), 1) << "BO missing: 1024 cells";
    EXPECT_EQ(SetModbusValue(unit, 0, 1025, 1), 0);
    EXPECT_EQ(HandleAt(unit, 3, 1), HandleOf(&device.Tag(0)));
    // 70000 & 0xFFFF is 4464, the cell the tag would occupy if its address were silently cut to 16
    // bits.
    EXPECT_EQ(HandleAt(unit, 3, 70000 & 0xFFFF), 0u) << "an address beyond 65535 is not registered";

    EXPECT_EQ(tree->Variables().Tag(0).ModbusID(), 1);
    EXPECT_EQ(tree->Context().settings.ResetValue, 1);
}

TEST(ProjectTree, DevicesWithOneDeviceIdShareAUnit) {
    auto tree = LoadFixture("shared_unit.zvp");
    const CRunChannel& channel = tree->Driver(0).Channel(0);
    SlaveDeviceHandle unit = channel.Device(0).Unit();
    ASSERT_EQ(channel.Device(1).Unit(), unit);
    // Both devices claim the same cell, and the first registration wins. A tag of the second
    // device at a free address is still registered.
    EXPECT_EQ(HandleAt(unit, 3, 1), HandleOf(&channel.Device(0).Tag(0))) << "the first device's tag stays";
    EXPECT_EQ(HandleAt(unit, 3, 2), HandleOf(&channel.Device(1).Tag(0)));
    EXPECT_EQ(SetModbusValue(unit, 3, 100, 1), 1) << "the larger block of the two";
    EXPECT_EQ(SetModbusValue(unit, 3, 101, 1), 0);
    EXPECT_EQ(tree->FindServerDevice(1), &channel.Device(0));
}

TEST(ProjectTree, ALaterStatusTagElementReplacesTheEarlierOne) {
    auto tree = test::LoadText(
        "<KVZ Version=\"1\"><Driver Name=\"P\" PluginType=\"1\"><Channels><Channel Name=\"C\"><Devices>"
        "<Device DeviceID=\"4\" Name=\"D\"/></Devices></Channel></Channels></Driver><Vars>"
        "<Tag ItemID=\"$.P.C.D.CommStatus\" DataType=\"1\" ModbusType=\"1\" ModbusAddr=\"3\"/>"
        "<Tag ItemID=\"$.P.C.D.Other\" DataType=\"1\" ModbusType=\"1\" ModbusAddr=\"4\"/>"
        "</Vars></KVZ>");
    const CRunDevice& device = tree->Driver(0).Channel(0).Device(0);
    ASSERT_NE(device.StatusTag(), nullptr);
    // The last part of the name need not be CommStatus: an element whose name leads to the device
    // under "$." takes the status place. The earlier tag is dropped and its cell at address 3 is
    // cleared, so no handle to the replaced object remains.
    EXPECT_EQ(device.StatusTag()->Name(), "$.P.C.D.Other");
    EXPECT_EQ(HandleAt(device.Unit(), 1, 3), 0u);
    EXPECT_EQ(HandleAt(device.Unit(), 1, 4), HandleOf(device.StatusTag()));
    EXPECT_EQ(tree->Variables().TagCount(), 0);
}

TEST(ProjectTree, DriverKeepsTheAttachedPluginUntilItsChannelsAreGone) {
    // Records the order of teardown. The plug-in is built while the tree loads, before the test
    // can know the driver, so it holds the address of the driver pointer and reads through it only
    // in its destructor.
    struct FakePlugin : CDriverPluginBase {
        std::vector<std::string>* events;
        const CRunDriver** driver;
        explicit FakePlugin(std::vector<std::string>* e, const CRunDriver** d) : events(e), driver(d) {}
        ~FakePlugin() override {
            events->push_back("unload with " + std::to_string((*driver)->ChildCount()) + " channels");
        }
        void RemoveTag(CRunTag& tag) override { events->push_back("remove " + tag.ItemName()); }
    };
    LogCapture log;
    std::vector<std::string> events;
    std::vector<std::filesystem::path> libraries;
    const CRunDriver* driver = nullptr;
    auto tree = std::make_unique<CRunProjectTree>();
    // The loader has to be set before LoadTree, since plug-ins are loaded while the drivers are
    // read. LoadFixture makes its own tree and leaves no room for that step.
    tree->Context().SetPluginLoader([&](const std::filesystem::path& library) {
        libraries.push_back(library);
        return DriverPluginLoad{std::make_unique<FakePlugin>(&events, &driver), true};
    });
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(test::FixturePath("shared_unit.zvp")));
    test::LoadTree(*tree, doc);
    driver = &tree->Driver(0);
    ASSERT_NE(driver->Plugin(), nullptr);
    EXPECT_TRUE(driver->PluginLoaded());
    EXPECT_EQ(libraries, std::vector<std::filesystem::path>{ProgramFolder() / "Plugin" / "netmbap.so"});
    EXPECT_EQ(log.lines.at(0).first, 0);
    EXPECT_EQ(log.lines.at(0).second, "Succeed to Load  '" + libraries[0].string() + "'!");

    // Only a tag with a driver handle is reported to the plug-in when it goes. The other tags of
    // the project have none, so a single remove event is expected, and it must come before the
    // unload.
    tree->Driver(0).Channel(0).Device(1).Tag(0).SetDriverTagHandle(77);
    tree.reset();
    EXPECT_EQ(events, (std::vector<std::string>{"remove P.C.Second.B", "unload with 0 channels"}));
}

TEST(ProjectTree, PluginNamesThatLeaveThePluginFolderAreRefused) {
    for (const char* name : {"../evil", "sub/dir", "a\\b", ""}) {
        // Names with a slash, a backslash or a parent step give no path. The empty name is the one
        // that does, which is why the expected result is whether the name is empty.
        EXPECT_EQ(PluginLibraryPath(name).has_value(), std::string(name).empty()) << name;
    }
    LogCapture log;
    bool called = false;
    auto tree = std::make_unique<CRunProjectTree>();
    tree->Context().SetPluginLoader([&](const std::filesystem::path&) {
        called = true;
        return DriverPluginLoad{};
    });
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText(R"(<KVZ><Driver Name="D" PluginName="../../tmp/x" PluginType="1"/></KVZ>)"));
    test::LoadTree(*tree, doc);
    // A refused name does not reach the loader at all. The driver stays in the tree, and the log
    // line shows the name as written in the file, with no folder in front.
    EXPECT_FALSE(called);
    EXPECT_EQ(tree->DriverCount(), 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], std::make_pair(1, std::string("Failed to Load  '../../tmp/x'!")));
}

TEST(ProjectTree, NoRootReadsNothingAndLoadingStopsAtVars) {
    auto empty = test::LoadText("<Other><Driver Name=\"D\"/></Other>");
    EXPECT_EQ(empty->DriverCount(), 0);
    EXPECT_EQ(empty->Variables().TagCount(), 0);

    CRunProjectTree tree;
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(test::FixturePath("full.zvp")));
    test::LoadTree(tree, doc);
    // LoadTree must leave the document positioned so that a forward search from Vars still finds
    // what follows. Reading past Vars would make this search miss the scripts.
    EXPECT_TRUE(doc.FindElement("JSs")) << "the scripts are searched onward from Vars";
    EXPECT_EQ(doc.GetTagName(), "JSs");
}

}  // namespace
}  // namespace velmora
