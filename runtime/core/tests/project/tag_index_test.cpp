// FindItem answers from an index; every name form must find exactly what a
// walk of the tree in list order finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/run_channel.h"
#include "project/run_tag.h"
#include "project/split_string.h"
#include "project_test_support.h"

namespace velmora {
namespace {

// The walk FindItem did before it had an index.
CRunTag* WalkFindItem(const CRunProjectTree& tree, CRunDevice& variables, std::string_view name) {
    const SplitString pieces(name, ".");
    // Resolves driver, channel and device from piece first on, which is 0 for a plain name and 1
    // after a leading "$". Each step keeps the one node its lookup returns and does not go back to
    // try a later sibling of the same name, so a miss further down ends in null.
    auto device = [&](int first) -> CRunDevice* {
        CRunNode* node = tree.FindDriver(pieces.GetPart(first));
        if (node) node = node->FindChild(pieces.GetPart(first + 1));
        if (node) node = node->FindChild(pieces.GetPart(first + 2));
        return static_cast<CRunDevice*>(node);
    };
    // The piece count picks the name form. Three pieces, or more than five, reach nothing, so the
    // memory tag "a.b.c" cannot be found by its own name.
    switch (pieces.GetCount()) {
    case 1: return variables.FindTag(name);
    // The first piece is ignored here: "x.T" looks up the memory tag T whatever x is.
    case 2: return variables.FindTag(pieces.GetPart(1));
    case 4: return device(0) ? device(0)->FindTag(pieces.GetPart(3)) : nullptr;
    case 5: {
        // A leading "$" wins over a driver that is itself called "$": "$.C.D.G.T" asks for driver
        // C, channel D, device G. The last piece is not compared, so other text there gives the
        // same status tag.
        if (pieces.GetPart(0) == "$") return device(1) ? device(1)->StatusTag() : nullptr;
        CRunNode* group = device(0) ? device(0)->FindChild(pieces.GetPart(3)) : nullptr;
        return group ? static_cast<CRunGroup*>(group)->FindTag(pieces.GetPart(4)) : nullptr;
    }
    default: return nullptr;
    }
}

std::string Tag(const std::string& name) {
    return "<Tag ItemID=\"" + name + "\" DataType=\"2\" ModbusType=\"3\" ModbusAddr=\"1\"/>";
}

std::string Device(const std::string& name, const std::string& tags, const std::string& groups) {
    return "<Device DeviceID=\"1\" Name=\"" + name + "\"><Tags>" + tags + "</Tags><Groups>" + groups +
           "</Groups></Device>";
}

std::string Group(const std::string& name, const std::string& tags) {
    return "<Group Name=\"" + name + "\"><Tags>" + tags + "</Tags></Group>";
}

std::string Driver(const std::string& name, const std::string& channels) {
    return "<Driver Name=\"" + name + "\" PluginName=\"none\" PluginType=\"1\"><Channels>" + channels +
           "</Channels></Driver>";
}

std::string Channel(const std::string& name, const std::string& devices) {
    return "<Channel Name=\"" + name + "\"><Devices>" + devices + "</Devices></Channel>";
}

std::string Status(const std::string& device) {
    return "<Tag ItemID=\"$." + device + ".CommStatus\" DataType=\"1\" ModbusType=\"1\" ModbusAddr=\"9\"/>";
}

// Same names at every level, names with separators, empty names, letter
// cases, a driver called "$", and memory tags of every piece count.
std::string TrickyProject() {
    // Positions matter to the spot checks: T is 0, t is 1 and the empty name is 4. The tag G
    // shares its name with a group, so four-piece and five-piece names must keep the two apart.
    const std::string tags = Tag("T") + Tag("t") + Tag("T") + Tag("a.b") + Tag("") + Tag("G");
    const std::string groups = Group("G", Tag("T") + Tag("U")) + Group("G", Tag("V")) + Group("g", Tag("T")) +
                               Group("x.y", Tag("T")) + Group("", Tag("T"));
    // The second D holds W, which the first lacks, so an index that merged devices of equal name
    // would find a tag the walk misses.
    const std::string devices = Device("D", tags, groups) + Device("D", Tag("W"), Group("G", Tag("W"))) +
                                Device("d", Tag("T"), "") + Device("E.F", Tag("T"), "");
    const std::string channels = Channel("C", devices) + Channel("C", Device("D", Tag("Z"), "")) + Channel("c", devices);
    return "<KVZ>" + Driver("P", channels) + Driver("P", Channel("C", Device("D", Tag("Q"), ""))) +
           Driver("p", channels) + Driver("$", channels) + Driver("A.B", channels) + Driver("", channels) +
           "<Vars>" + Status("P.C.D") + Status("P.C.d") + Status("$.C.D") + Status("P.C.D") + Tag("T") + Tag("T") +
           Tag("t") + Tag(".T") + Tag("T.") + Tag("..T") + Tag("x.T") + Tag("") + Tag("a.b.c") + Tag("$") +
           "</Vars></KVZ>";
}

// Builds 7 x 3 x 5 x 13 = 1365 name combinations with 16 queries each, plus 19 fixed ones, 21859
// in all. Absent names and names containing a separator are mixed in, because misses must agree as
// well.
std::vector<std::string> Queries() {
    const std::vector<std::string> drivers = {"P", "p", "$", "A", "B", "A.B", "x"};
    const std::vector<std::string> channels = {"C", "c", "Z"};
    const std::vector<std::string> devices = {"D", "d", "E", "F", "E.F"};
    const std::vector<std::string> leaves = {"T", "t", "G", "g", "U", "V", "W", "Q", "a", "b", "", "CommStatus", "x.y"};
    std::vector<std::string> queries = {"", ".", "..", "$", "T", "t", ".T", "T.", "..T", "x.T", "y.t", "x..T",
                                        "a.b.c", "a.b", ".", "x.", "x.$", "$.T", "P.C.D.T.x.y"};
    for (const std::string& p : drivers) {
        for (const std::string& c : channels) {
            for (const std::string& d : devices) {
                for (const std::string& l : leaves) {
                    queries.push_back(p + "." + c + "." + d + "." + l);
                    queries.push_back(p + ".." + c + "." + d + "." + l);
                    queries.push_back("$." + p + "." + c + "." + d + "." + l);
                    for (const std::string& t : leaves) queries.push_back(p + "." + c + "." + d + "." + l + "." + t);
                }
            }
        }
    }
    return queries;
}

TEST(TagIndex, EveryNameFormFindsWhatTheTreeWalkFinds) {
    const auto tree = test::LoadText(TrickyProject());
    ASSERT_EQ(tree->DriverCount(), 6);
    const std::vector<std::string> queries = Queries();
    int found = 0;
    for (const std::string& query : queries) {
        CRunTag* expected = WalkFindItem(*tree, tree->Variables(), query);
        // Pointers are compared, so another tag with the same name counts as a wrong answer.
        EXPECT_EQ(tree->FindItem(query), expected) << '"' << query << '"';
        found += expected != nullptr;
    }
    // Without this, a loader or splitter that made both lookups return null throughout would pass.
    EXPECT_GT(found, 100) << "the queries must reach many tags";
    // Spot checks of the rules the walk stands for.
    EXPECT_EQ(tree->FindItem("P.C.D.T"), &tree->Driver(0).Channel(0).Device(0).Tag(0)) << "first of equal names";
    EXPECT_EQ(tree->FindItem("P.C.D.t"), &tree->Driver(0).Channel(0).Device(0).Tag(1)) << "case matters";
    EXPECT_EQ(tree->FindItem("P.C.D."), &tree->Driver(0).Channel(0).Device(0).Tag(4)) << "a last empty piece";
    EXPECT_EQ(tree->FindItem("$.P.C.D.x"), tree->Driver(0).Channel(0).Device(0).StatusTag());
    EXPECT_EQ(tree->FindItem("$.P.C.D.G"), tree->Driver(0).Channel(0).Device(0).StatusTag()) << "never a group tag";
    EXPECT_EQ(tree->FindItem("P.C.D.G.V"), nullptr) << "the second group G is never reached";
    // T, T, t and ".T" take positions 0 to 3, so the four status entries ahead of them in the XML
    // do not count among the memory tags.
    EXPECT_EQ(tree->FindItem(".T"), &tree->Variables().Tag(3)) << "one piece compares the whole text";
}

TEST(TagIndex, StoppedDriversAndClearedMemoryTagsAreNoLongerFound) {
    const auto tree = test::LoadText(TrickyProject());
    CRunTag* second = tree->FindItem("p.C.D.T");
    ASSERT_NE(second, nullptr);
    // Holding the driver keeps its tags alive, so the lookups below depend on it having left the
    // tree, not on its destruction.
    std::unique_ptr<CRunDriver> first = tree->TakeDriver();
    EXPECT_EQ(tree->FindItem("P.C.D.Q"), &tree->Driver(0).Channel(0).Device(0).Tag(0))
        << "the second driver P is reached once the first has gone";
    EXPECT_EQ(tree->FindItem("p.C.D.T"), second);
    // Each driver taken here is destroyed at once, so second must not be dereferenced after this
    // loop.
    while (tree->TakeDriver()) {
    }
    EXPECT_EQ(tree->FindItem("p.C.D.T"), nullptr);
    EXPECT_NE(tree->FindItem("T"), nullptr);
    tree->ClearVariables();
    EXPECT_EQ(tree->FindItem("T"), nullptr);
    // Checked last, because both the drivers and the memory tags have to be gone before the index
    // may report no storage.
    EXPECT_EQ(tree->IndexBytes(), 0u);
}

}  // namespace
}  // namespace velmora
