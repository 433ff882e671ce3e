/*
 * Checks how dotted names are split and how they lead to the nodes and tags of a loaded project
 * tree. The splitting tests need no project; the others get a new tree from the same fixture file
 * in their setup. Lookup results are compared by address with nodes reached by index, so a
 * different tag of the same name would fail. The last tests cover what the tree gives out: full
 * names, browse lists and the history list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "project/item_name_split.h"
#include "project/run_channel.h"
#include "project/run_tag.h"
#include "project/split_string.h"
#include "project_test_support.h"

namespace velmora {
namespace {

// Empty pieces vanish wherever they stand, except at the end: "a." gives "a" and an empty piece,
// and ".." gives a single empty piece. The count is therefore at least 1, even for an empty text.
// An index outside the range, below or above, reads as an empty string.
TEST(SplitString, DropsEmptyPiecesButKeepsTheLast) {
    struct Case {
        const char* text;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"a..b", {"a", "b"}}, {".x", {"x"}},           {"a.", {"a", ""}},
        {"", {""}},           {"$.P.C.D.S", {"$", "P", "C", "D", "S"}}, {"..", {""}},
    };
    for (const Case& c : cases) {
        const SplitString split(c.text, ".");
        std::vector<std::string> parts;
        for (int i = 0; i < split.GetCount(); ++i) parts.push_back(split.GetPart(i));
        EXPECT_EQ(parts, c.parts) << c.text;
        EXPECT_EQ(split.GetPart(split.GetCount()), "");
        EXPECT_EQ(split.GetPart(-1), "");
    }
    // A separator may be longer than one character; the empty piece between the two adjacent ones
    // is dropped, which leaves three.
    const SplitString words("a::b::::c", "::");
    EXPECT_EQ(words.GetCount(), 3);
    EXPECT_EQ(words.GetPart(2), "c");
}

// Item names are split without copies; the pieces and their count must be
// SplitString's, up to the six that tell "more than five".
TEST(SplitItemName, SplitsAsSplitStringDoes) {
    const char* const names[] = {
        "", ".", "..", "T", ".T", "T.", "a..b", "...a...b...", "a.b.c", "P.C.D.T", "P.C.D.G.T", "$.P.C.D.S",
        "a.b.c.d.e.f", "a.b.c.d.e.f.g.h", "a.b.c.d.e.", ".a.b.c.d.e", "a.b.c.d.e..",
    };
    for (const char* name : names) {
        const SplitString split(name, ".");
        const ItemNameParts pieces = SplitItemName(name);
        // The count stops at six: "a.b.c.d.e.f.g.h" has eight pieces but reports 6. That is enough
        // to reject a name, as no item name form has more than five.
        EXPECT_EQ(pieces.count, std::min(split.GetCount(), ItemNameParts::kKept + 1)) << name;
        for (int i = 0; i < ItemNameParts::kKept + 1; ++i) {
            // A sixth piece is counted but not kept, so Part(5) is empty even where SplitString
            // has a text there.
            const std::string expected = i < ItemNameParts::kKept ? split.GetPart(i) : std::string();
            EXPECT_EQ(pieces.Part(i), expected) << name << " piece " << i;
        }
    }
}

// Holds the tree that owns all nodes and tags; the pointers and references taken in a test are
// valid only as long as it is.
class Lookups : public ::testing::Test {
protected:
    void SetUp() override { tree = test::LoadFixture("full.zvp"); }

    CRunDevice& Device1() const { return tree->Driver(0).Channel(0).Device(0); }
    const CRunTag* Memory(const std::string& name) const { return tree->Variables().FindTag(name); }

    std::unique_ptr<CRunProjectTree> tree;
};

TEST_F(Lookups, FindItemByEveryNameForm) {
    // A missing variable would make the expected pointer null, and a lookup that finds nothing
    // would then pass.
    ASSERT_NE(Memory("Level"), nullptr);
    struct Case {
        const char* name;
        const CRunTag* tag;
    };
    // The number of pieces selects the form. Two pieces look up the second one as a variable, four
    // are driver, channel, device and tag, and five add a group. A leading "$" turns the five
    // pieces into a request for the device's status tag, whatever the last piece says; Device2
    // yields null there. Names are case-sensitive, and a doubled dot is harmless because empty
    // pieces are dropped, yet ".Level" finds nothing.
    const Case cases[] = {
        {"Level", Memory("Level")},
        {"x.Level", Memory("Level")},
        {".Level", nullptr},
        {"level", nullptr},
        {"a.b", nullptr},
        {"a.b.c.d", nullptr},
        {"Net1.Channel_1.Device1.T1", &Device1().Tag(0)},
        {"Net1.Channel_1.Device1.Group1.T1", &Device1().Group(0).Tag(0)},
        {"net1.Channel_1.Device1.T1", nullptr},
        {"Net1.Channel_1.Device1.Nope", nullptr},
        {"Net1.Channel_1.Device1", nullptr},
        {"$.Net1.Channel_1.Device1.anything", Device1().StatusTag()},
        {"$.Net1.Channel_1.Device2.CommStatus", nullptr},
        {"$.Net1.Channel_1.Device1.Group1.T1", nullptr},
        {"Serial1.COM.Meter.Energy", &tree->Driver(1).Channel(0).Device(0).Tag(0)},
        {"Net1..Channel_1.Device1.T1", &Device1().Tag(0)},
        {"Net1.Channel_1.Device1.Group1.T1.x", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(tree->FindItem(c.name), c.tag) << '"' << c.name << '"';
}

TEST_F(Lookups, FindNodeByEveryNameForm) {
    CRunDriver& net = tree->Driver(0);
    struct Case {
        const char* name;
        const CRunNode* node;
    };
    // Case is ignored only when the name is a single piece, which means a driver. With more
    // pieces, or after "$", each must match exactly, so "net1" is found but "net1.Channel_1" and
    // "$.net1" are not. The "$" form reaches down to devices, not to groups.
    const Case cases[] = {
        {"Net1", &net},
        {"net1", &net},
        {"NET1", &net},
        {".net1", &net},  // one piece: the piece is compared, not the whole text
        {"..Net1", &net},
        {".Nobody", nullptr},
        {"net1.Channel_1", nullptr},
        {"Net1.Channel_1", &net.Channel(0)},
        {"Net1.Channel_1.Device1", &Device1()},
        {"Net1.Channel_1.Device1.Group1", &Device1().Group(0)},
        {"Net1.Channel_1.Device1.Group1.x", nullptr},
        {"$.Net1", &net},
        {"$.net1", nullptr},
        {"$.Net1.Channel_1", &net.Channel(0)},
        {"$.Net1.Channel_1.Device1", &Device1()},
        {"$.Net1.Channel_1.Device1.Group1", nullptr},
        {"$", nullptr},
        {"Nobody", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(tree->FindNode(c.name), c.node) << '"' << c.name << '"';
}

TEST_F(Lookups, FindDriverChildTagAndServerDevice) {
    EXPECT_EQ(tree->FindDriver("Serial1"), &tree->Driver(1));
    // Unlike FindNode() with a single piece, this lookup is case-sensitive.
    EXPECT_EQ(tree->FindDriver("serial1"), nullptr);
    EXPECT_EQ(tree->Driver(0).FindChild("Channel_1"), &tree->Driver(0).Channel(0));
    EXPECT_EQ(tree->Driver(0).Channel(0).FindChild("Device2"), &tree->Driver(0).Channel(0).Device(1));
    EXPECT_EQ(Device1().FindChild("Group1"), &Device1().Group(0));
    EXPECT_EQ(Device1().FindTag("Flow"), &Device1().Tag(2));
    EXPECT_EQ(Device1().FindTag("flow"), nullptr);
    // Server devices are found by their id across all drivers: 1 is in the first driver and 3 in
    // the second. An id that no device has gives null.
    EXPECT_EQ(tree->FindServerDevice(1), &Device1());
    EXPECT_EQ(tree->FindServerDevice(3), &tree->Driver(1).Channel(0).Device(0));
    EXPECT_EQ(tree->FindServerDevice(9), nullptr);
    EXPECT_EQ(tree->FindServerDevice(0), nullptr) << "the variables device is never answered";
}

TEST_F(Lookups, FullNamesAndItemNames) {
    // A full name ends in a dot, so a tag's item name is simply its owner's full name plus its own
    // name.
    EXPECT_EQ(tree->Driver(0).GetFullName(), "Net1.");
    EXPECT_EQ(tree->Driver(0).Channel(0).GetFullName(), "Net1.Channel_1.");
    EXPECT_EQ(Device1().GetFullName(), "Net1.Channel_1.Device1.");
    EXPECT_EQ(Device1().Group(0).GetFullName(), "Net1.Channel_1.Device1.Group1.");
    EXPECT_EQ(tree->Variables().GetFullName(), ".");
    EXPECT_EQ(Device1().Group(0).Tag(0).ItemName(), "Net1.Channel_1.Device1.Group1.T1");
    // The variables device has the full name ".", but its tags carry no leading dot in their item
    // names.
    EXPECT_EQ(Memory("Level")->ItemName(), "Level");
    // The status tag's own name already contains the device path after "$", so the path appears
    // twice once the owner's full name is put in front.
    EXPECT_EQ(Device1().StatusTag()->ItemName(), "Net1.Channel_1.Device1.$.Net1.Channel_1.Device1.CommStatus");

    EXPECT_EQ(tree->Driver(0).Level(), 0);
    EXPECT_EQ(tree->Driver(0).Channel(0).Level(), 1);
    EXPECT_EQ(Device1().Level(), 2);
    EXPECT_EQ(Device1().Group(0).Level(), 3);
    EXPECT_EQ(Device1().Group(0).GetDriver(), &tree->Driver(0));
    EXPECT_EQ(Device1().Group(0).GetDevice(), &Device1());
    EXPECT_EQ(tree->Variables().GetDriver(), nullptr);
    // The top nodes are their own parents, not null. Code that climbs the tree must stop when a
    // node equals its parent, or it would loop forever.
    EXPECT_EQ(tree->Driver(0).GetParent(), &tree->Driver(0));
    EXPECT_EQ(tree->Variables().GetParent(), &tree->Variables());
}

TEST_F(Lookups, BrowseListsAppend) {
    // The entry put in beforehand shows that the listing calls add to the vector and don't clear
    // it.
    std::vector<CBrowseElement> list{{"kept", "kept", true}};
    tree->ListDrivers(list);
    tree->Driver(0).Channel(0).ListChildren(list);
    Device1().ListTags(list);
    std::vector<std::string> rows;
    for (const CBrowseElement& e : list) rows.push_back(e.name + "|" + e.itemName + "|" + (e.isItem ? "1" : "0"));
    // Nodes are listed without the trailing dot of their full names and with 0 in the last column,
    // tags with 1. The device lists just its own tags: the T1 inside Group1 and the status tag are
    // absent.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "kept|kept|1",
                        "Net1|Net1|0",
                        "Serial1|Serial1|0",
                        "Odd|Odd|0",
                        "Device1|Net1.Channel_1.Device1|0",
                        "Device2|Net1.Channel_1.Device2|0",
                        "T1|Net1.Channel_1.Device1.T1|1",
                        "Bits|Net1.Channel_1.Device1.Bits|1",
                        "Flow|Net1.Channel_1.Device1.Flow|1",
                    }));
}

TEST_F(Lookups, HistoryItemsInTreeOrderWithMemoryTagsLast) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText("<List/>"));
    doc.FindElement("List");
    doc.IntoElement();
    tree->WriteHistoryItems(doc);
    // Both searches must hit the same place, so the first entry has to open with ItemName. Reading
    // attributes by name, as done below, can't show their order.
    EXPECT_EQ(doc.GetText().find("<Items"), doc.GetText().find("<Items ItemName=\"Net1.Channel_1.Device1.T1\""));
    // Writing moved the document's position, so reading starts again from the top and enters the
    // list once more.
    doc.ResetPosition();
    doc.FindElement("List");
    doc.IntoElement();
    std::vector<std::string> rows;
    while (doc.FindElement("Items")) {
        rows.push_back(doc.GetAttribute("ItemName") + "|" + doc.GetAttribute("DataType") + "|" +
                       doc.GetAttribute("Unit") + "|" + doc.GetAttribute("Description"));
    }
    // A device's own tag comes before the one in its group. The ampersand comes back as plain text
    // after its trip through the XML, and an absent unit reads as empty. The memory tag is written
    // here as ".Level", with the dot that its ItemName() leaves out. Tags such as Bits and Flow
    // are not in the list.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Net1.Channel_1.Device1.T1|Word||level & flow",
                        "Net1.Channel_1.Device1.Group1.T1|DWord||in group",
                        ".Level|Short||memory",
                    }));
}

}  // namespace
}  // namespace velmora
