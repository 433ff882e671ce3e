/*
 * Creates, selects, finds and removes nodes of the project tree through the document. Fake dialogs
 * stand in for the user: each callback builds a node and hands it over, and the document puts it
 * into its parent and tells the fake views, which record the hints. Selection is shared state,
 * since creating a tag works on the current node and removing that node clears it. Tests empty the
 * recorded updates after their setup, so that the counts cover only the call under test.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/doc.h"
#include "document/doc_fakes.h"
#include "support/project_builder.h"
#include "support/protocol_folder.h"
#include "tag/tag_item.h"
#include "temp_config_home.h"

namespace velmora::tool {
namespace {

using namespace testing;

class DocNodesTest : public ::testing::Test {
protected:
    // Only views and dialogs are supplied; these tests need no prompts and no stop command.
    DocNodesTest() : doc(CDoc::Services{&views, &dialogs, nullptr, nullptr}) {}

    velmora::testing::TempConfigHome profile;
    ProtocolFolder shipped;
    FakeViews views;
    FakeDialogs dialogs;
    CDoc doc;
    // Refers into doc, so it has to be declared after it.
    CProjectModel& model = doc.Model();
};

TEST_F(DocNodesTest, CreatingDialogsPauseMonitoringAndTheViewsHearBeforeTheNodeIsAppended) {
    CDriverNode& driver = AddDriver(model, "D1", "netmbap");
    // Monitoring must be running for the dialog to have something to pause.
    doc.StartMonitor();
    views.updates.clear();
    // Starts as true, so a dialog that is never called fails the check below.
    bool monitoringInDialog = true;
    // The callback makes the channel but does not add it to the parent; ownership passes to the
    // document with the return value.
    dialogs.channel = [&](CDriverNode& parent) {
        monitoringInDialog = doc.IsMonitoring();
        auto channel = parent.CreateChannel();
        channel->Name = "C1";
        return channel;
    };
    doc.NewChannel(driver);
    EXPECT_FALSE(monitoringInDialog);
    EXPECT_TRUE(doc.IsMonitoring());
    ASSERT_EQ(driver.Channels().GetCount(), 1u);
    // One update for the whole call, although monitoring went off and on again inside it.
    ASSERT_EQ(views.updates.size(), 1u);
    EXPECT_EQ(views.updates[0].first, kHintChannelCreated);
    EXPECT_EQ(views.updates[0].second, driver.Channels().GetAt(0));
    doc.StopMonitor();
}

// No callback is set on the dialogs, which stands for the user cancelling each of them.
TEST_F(DocNodesTest, CancelledDialogsChangeNothing) {
    CDriverNode& driver = AddDriver(model, "D1", "netmbap");
    CChannelNode& channel = AddChannel(driver, "C1");
    CDeviceNode& device = AddDevice(channel, "Dev1", 1);
    // NewTag has no parent argument and takes the selected node, so a device is selected to let it
    // get as far as its dialog.
    doc.SelectNode(&device);
    views.updates.clear();
    doc.OnNewDriver();
    doc.NewChannel(driver);
    doc.NewDevice(channel);
    doc.NewGroup(device);
    doc.NewTag();
    EXPECT_TRUE(views.updates.empty());
    // The nodes above were added straight to the model, which leaves the document unmodified, so a
    // change here would come from one of the cancelled calls.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(model.Drivers().GetCount(), 1u);
}

TEST_F(DocNodesTest, NewDevicesTakeTheirStationAndNewTagsAreChecked) {
    CDriverNode& driver = AddDriver(model, "D1", "netmbap");
    CChannelNode& channel = AddChannel(driver, "C1");
    dialogs.device = [](CChannelNode& parent) {
        auto device = std::make_unique<CDeviceNode>(parent.Model());
        device->Name = "Dev1";
        // The dialog fills in only the station number; the unit that belongs to it is expected
        // from NewDevice, as the GetUnit check shows.
        device->DeviceID = 9;
        return device;
    };
    doc.NewDevice(channel);
    ASSERT_EQ(channel.Devices().GetCount(), 1u);
    CDeviceNode& device = *channel.Devices().GetAt(0);
    EXPECT_EQ(device.GetUnit(), model.Registry().UnitOfStation(9));

    dialogs.tag = [](CGroupNode& owner) {  // the dialog places the tag it makes
        auto tag = std::make_unique<CTagItem>();
        tag->SetOwner(&owner);
        tag->Name = std::string("T");
        tag->DataType = kTypeWord;
        tag->ModbusType = kModbusHoldingRegisters;
        tag->ModbusAddr = 4;
        tag->PlaceModbusAddress();
        return tag;
    };
    doc.SelectNode(&device);
    views.updates.clear();
    doc.NewTag();
    ASSERT_EQ(views.updates.size(), 1u);
    EXPECT_EQ(views.updates[0].first, kHintTagsAdded);
    ASSERT_EQ(views.addedTags, (std::vector<const CTagItem*>{device.FindTagByName("T")}));
    // The registry must lead from unit, register kind and address 4 to the very tag the views were
    // told about, not to a copy.
    EXPECT_EQ(model.Registry().GetTag(device.GetUnit(), kModbusHoldingRegisters, 4), views.addedTags[0]);
    EXPECT_EQ(device.AO, 14);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocNodesTest, RemovalsTellTheViewsFirstAndForgetTheCurrentNode) {
    CDriverNode& driver = AddDriver(model, "D1", "netmbap");
    CChannelNode& channel = AddChannel(driver, "C1");
    CDeviceNode& device = AddDevice(channel, "Dev1", 1);
    CGroupNode& group = AddGroup(device, "G1");
    CTagItem& tag = AddTag(group, "T", 3, "1", kTypeWord, kModbusHoldingRegisters, 1);
    // This tag sits on the device itself, outside the group, so it survives the group's removal
    // and goes only with the device.
    AddTag(device, "U", 3, "2", kTypeWord, kModbusHoldingRegisters, 2);
    doc.SelectNode(&group);
    EXPECT_EQ(views.updates.back().first, kHintGroupSelected);

    CTagItem* const tags[] = {&tag};
    doc.RemoveTags(tags);
    // The last hint is still the group selection: removing tags adds no hint of another kind after
    // it.
    EXPECT_EQ(views.updates.back().first, kHintGroupSelected);
    EXPECT_EQ(group.Tags().GetCount(), 0u);
    EXPECT_EQ(model.GetTagCount(), 1);

    doc.RemoveGroup(&group);
    EXPECT_EQ(doc.GetCurrentNode(), nullptr);
    // Removing the group left nothing selected, so the device is selected to check the same rule
    // for devices.
    doc.SelectNode(&device);
    doc.RemoveDevice(&device);
    EXPECT_EQ(views.updates.back().first, kHintDeviceRemoved);
    EXPECT_EQ(doc.GetCurrentNode(), nullptr);
    // U was never removed by name; it went with its device.
    EXPECT_EQ(model.GetTagCount(), 0);
    // The tree is taken down from the bottom up, each node already empty when its turn comes.
    doc.RemoveChannel(&channel);
    doc.RemoveDriver(&driver);
    EXPECT_EQ(views.Hints().back(), kHintDriverRemoved);
    EXPECT_TRUE(model.Drivers().IsEmpty());
}

TEST_F(DocNodesTest, DottedNamesFindTheirTagsExactly) {
    CDriverNode& driver = AddDriver(model, "D1", "netmbap");
    CDeviceNode& device = AddDevice(AddChannel(driver, "C1"), "Dev1", 1);
    CTagItem& own = AddTag(device, "T1", 3, "1", kTypeWord, kModbusHoldingRegisters, 1);
    CTagItem& grouped = AddTag(AddGroup(device, "G1"), "T2", 3, "2", kTypeWord, kModbusHoldingRegisters, 2);
    // Shares its name with the device's tag, so the full path and the bare name must lead to
    // different tags.
    CTagItem& variable = AddVariable(model, "T1", kTypeWord, kModbusHoldingRegisters, 100);
    // Has to run before the table below, which reads GetStatusTag while it is being built.
    device.EnsureCommStatusTag();
    struct Case {
        const char* name;
        const CTagItem* expected;
    };
    // Four parts name a device's tag and five a grouped one; a path that ends at the device or
    // runs past the tag finds nothing. T1, .T1 and x.T1 all reach the variable, so the part before
    // the dot does not count there. The $ prefix leads to the status tag. Letter case matters in
    // each part: d1, g1 and t1 fail.
    for (const Case& c : {Case{"D1.C1.Dev1.T1", &own}, Case{"D1.C1.Dev1", nullptr}, Case{".T1", &variable},
                          Case{"T1", &variable}, Case{"x.T1", &variable}, Case{"$.D1.C1.Dev1.X", device.GetStatusTag()},
                          Case{"d1.C1.Dev1.T1", nullptr}, Case{"D1.C1.Dev1.G1.T2", &grouped},
                          Case{"D1.C1.Dev1.g1.T2", nullptr}, Case{"D1.C1.Dev1.G1.T2.x", nullptr}, Case{"t1", nullptr}}) {
        EXPECT_EQ(doc.FindItemByFullName(c.name), c.expected) << c.name;
    }
    EXPECT_EQ(doc.FindDriver("D1"), &driver);
    EXPECT_EQ(doc.FindDriver("d1"), nullptr);
    // Plugin names are compared without regard to case, unlike the driver names just above.
    EXPECT_TRUE(doc.HasDriverWithPlugin("NETMBAP"));
    EXPECT_EQ(doc.FindDeviceByModbusId(257), &device);
}

}  // namespace
}  // namespace velmora::tool
