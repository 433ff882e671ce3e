/*
 * Checks the rules that the nodes of a project tree share: how siblings are named and found, how
 * full names are joined, how the model counts its tags, and how monitoring spreads downwards. The
 * tests build a tree of driver, channel, device, group and tag with the support helpers, then act
 * on one node and look at the effect on others. The tag count is state of the whole model, so
 * removing a node at any level has to be reflected there.
 */
#include "nodes/node_list.h"

#include <gtest/gtest.h>

#include <string>

#include "nodes/project_model.h"
#include "support/project_builder.h"
#include "support/protocol_folder.h"

namespace velmora::tool {
namespace {

using namespace testing;

// `driver` and `channel` refer to nodes in the model's tree. A test that removes one of them must
// not use the reference afterwards.
class NodeListTest : public ::testing::Test {
protected:
    ProtocolFolder shipped;
    CProjectModel model;
    CDriverNode& driver = AddDriver(model, "D1", "netmbap");
    CChannelNode& channel = AddChannel(driver, "C1");
};

TEST_F(NodeListTest, UniqueNamesCountOnFromTheTrailingNumber) {
    struct Case {
        std::vector<std::string> taken;
        std::string name;
        std::string expected;
    };
    // A name has at most 32 characters, so digits may push out letters. 30 x's with "a9" fill it,
    // and the two digits of 10 need the place of the "a". 31 y's with "z" lose the "z" to the 1.
    // The other rows show that case is ignored when comparing, that a free name stays unchanged,
    // and that leading zeros are dropped: 0009 counts on to 10.
    const std::string name30(30, 'x');
    const std::string name31(31, 'y');
    for (const Case& c : {Case{{"Device"}, "Device", "Device1"},
                          Case{{"Device", "device1"}, "DEVICE", "DEVICE2"},
                          Case{{"Device7"}, "Device7", "Device8"},
                          Case{{"Free"}, "Other", "Other"},
                          Case{{name30 + "a9"}, name30 + "a9", name30 + "10"},
                          Case{{name31 + "z"}, name31 + "z", name31 + "1"},
                          Case{{"T0009"}, "T0009", "T10"}}) {
        CChannelNode& target = AddChannel(driver, "Target");
        for (const std::string& taken : c.taken) AddDevice(target, taken, 1);
        std::string name = c.name;
        // The name is changed in place; the return value tells whether a free one was found.
        EXPECT_TRUE(target.Devices().MakeUniqueName(name)) << c.name;
        EXPECT_EQ(name, c.expected) << c.name;
        driver.RemoveChannel(&target, true);
    }
}

// 2147483647 is the largest 32-bit int, so there is no next number. The call fails and must leave
// the name as it was.
TEST_F(NodeListTest, UniqueNameGivesUpWhenTheNumberWouldOverflow) {
    AddDevice(channel, "Tag2147483647", 1);
    std::string name = "Tag2147483647";
    EXPECT_FALSE(channel.Devices().MakeUniqueName(name));
    EXPECT_EQ(name, "Tag2147483647");
}

TEST_F(NodeListTest, SiblingsDifferingInCaseAreFoundExactlyOnlyByTheExactLookup) {
    CDeviceNode& upper = AddDevice(channel, "Pump", 1);
    CDeviceNode& lower = AddDevice(channel, "pump", 2);
    // FindByName ignores case and returns the first match, here "Pump" although "pump" exists.
    // Code that needs one particular sibling has to use FindChild.
    EXPECT_EQ(channel.Devices().FindByName("pump"), &upper);
    EXPECT_EQ(channel.FindChild("pump"), &lower);
    EXPECT_EQ(channel.FindChild("PUMP"), nullptr);
}

TEST_F(NodeListTest, FullNamesJoinTheNodeNames) {
    CDeviceNode& device = AddDevice(channel, "Dev1", 1);
    CGroupNode& group = AddGroup(device, "G1");
    CTagItem& tag = AddTag(group, "T1", 3, "1", kTypeWord, kModbusHoldingRegisters, 1);
    // A node's full name ends with a dot, so a child just appends its own name. A tag's full name
    // has no dot at the end.
    EXPECT_EQ(driver.GetFullName(), "D1.");
    EXPECT_EQ(channel.GetFullName(), "D1.C1.");
    EXPECT_EQ(group.GetFullName(), "D1.C1.Dev1.G1.");
    EXPECT_EQ(tag.GetFullName(), "D1.C1.Dev1.G1.T1");
    EXPECT_EQ(group.GetDriver(), &driver);
    EXPECT_EQ(group.GetChannel(), &channel);
    EXPECT_EQ(group.GetDevice(), &device);
    // The project's variables hang directly under the model, so callers must expect null here.
    EXPECT_EQ(model.Variables().GetDriver(), nullptr);
    EXPECT_EQ(tag.RegisterName, "Holding Register");
}

TEST_F(NodeListTest, TagCountFollowsEveryTagMadeAndDeleted) {
    CDeviceNode& first = AddDevice(channel, "Dev1", 1);
    CDeviceNode& second = AddDevice(channel, "Dev2", 2);
    CGroupNode& group = AddGroup(first, "G1");
    AddTag(first, "A", 3, "1", kTypeWord, kModbusHoldingRegisters, 1);
    CTagItem& b = AddTag(group, "B", 3, "2", kTypeWord, kModbusHoldingRegisters, 2);
    AddTag(second, "C", 3, "1", kTypeWord, kModbusHoldingRegisters, 1);
    first.EnsureCommStatusTag();
    AddVariable(model, "V", kTypeWord, kModbusHoldingRegisters, 100);
    // A, B, C, the variable V and the status tag that EnsureCommStatusTag made.
    EXPECT_EQ(model.GetTagCount(), 5);

    CTagItem* const removed[] = {&b};
    group.RemoveTags(removed, true);
    EXPECT_EQ(model.GetTagCount(), 4);
    // Takes A and the status tag along. B was already removed from the group and must not be
    // subtracted twice.
    channel.RemoveDevice(&first, true);
    EXPECT_EQ(model.GetTagCount(), 2);
    driver.RemoveChannel(&channel, true);
    EXPECT_EQ(model.GetTagCount(), 1);
    EXPECT_TRUE(model.RemoveVariable(model.Variables().Tags().GetAt(0)));
    EXPECT_EQ(model.GetTagCount(), 0);
}

// Monitoring is switched on the driver and reaches its channel. The reset has to cover tags
// directly in a device as well as those inside a group.
TEST_F(NodeListTest, StoppingMonitoringResetsEveryTagOfTheChannel) {
    CDeviceNode& device = AddDevice(channel, "Dev1", 1);
    CTagItem& own = AddTag(device, "A", 3, "1", kTypeWord, kModbusHoldingRegisters, 1);
    CTagItem& grouped = AddTag(AddGroup(device, "G"), "B", 3, "2", kTypeWord, kModbusHoldingRegisters, 2);
    driver.StartMonitoring();
    EXPECT_EQ(channel.Monitored, 1);
    // Good quality and a time are set first, so that the values checked below can come only from
    // the stop.
    own.SetValue("5", kToolQualityGood, "12:00:00");
    grouped.SetValue("6", kToolQualityGood, "12:00:00");
    driver.StopMonitoring();
    EXPECT_EQ(channel.Monitored, 0);
    for (const CTagItem* tag : {&own, &grouped}) {
        EXPECT_EQ(tag->GetQuality(), kToolQualityUncertain);
        EXPECT_EQ(tag->GetTimeText(), "");
    }
}

}  // namespace
}  // namespace velmora::tool
