// Paste and import on a device whose tags are renamed, readdressed, deleted
// and cut between them: every pasted name, address and the list order must be
// what the rules give when read by a scan of the tags as they are then.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "exchange/csv_exchange.h"
#include "exchange/node_tag_target.h"
#include "exchange/tag_clipboard.h"
#include "nodes/project_model.h"
#include "support/event_capture.h"
#include "support/project_builder.h"
#include "support/protocol_folder.h"
#include "support/tag_order_reference.h"
#include "support/temp_folder.h"
#include "text/unique_name.h"

namespace velmora::tool {
namespace {

using namespace testing;

// What the paste rules read of a copied tag, kept past a cut.
struct CopiedFields {
    std::string name;
    // Addresses are compared within one register id: 40001 under 3 and 40001 under 4 do not clash.
    int registerId;
    std::string address;
    // Set when EnableSubAddr is not zero; such a tag keeps its address on a paste even if another
    // tag has it.
    bool masked;
};

// Copies the texts out of the tags, so it has to run before a cut removes them; the result is then
// independent of the tags.
std::vector<CopiedFields> FieldsOf(const std::vector<const CTagItem*>& tags) {
    std::vector<CopiedFields> fields;
    for (const CTagItem* tag : tags) {
        fields.push_back({tag->Name, tag->RegisterID, tag->Address, tag->EnableSubAddr != 0});
    }
    return fields;
}

// Letter case does not count: with "Flow" in the list, "FLOW" is taken.
bool TakenIn(const std::vector<std::string>& texts, std::string_view candidate) {
    return std::ranges::any_of(texts, [&](const std::string& text) { return EqualsIgnoreCase(text, candidate); });
}

// Runs a random walk over one device and its two groups. For each paste or import the expected
// result is worked out from the tags as they stand, by plain scans, and then compared with what
// the real exchange did, so a stale index behind the exchange would show up as a difference.
class PasteInterleavedTest : public ::testing::Test {
protected:
    // Gives 0 to below - 1; below must be positive. Each call uses up one random number, so an
    // added call changes all later choices of the walk.
    int Pick(int below) { return static_cast<int>(m_random() % static_cast<unsigned>(below)); }

    CGroupNode& AnyNode() {
        CGroupNode* const nodes[] = {&device, &group1, &group2};
        return *nodes[Pick(3)];
    }

    // Takes a tag with a chance of one in three until the limit is reached, in list order. The
    // result may be empty, so copying, cutting and exporting no tags at all is tried as well.
    std::vector<CTagItem*> SomeTagsOf(const CGroupNode& node, int most) {
        std::vector<CTagItem*> some;
        for (CTagItem* tag : node.Tags()) {
            if (static_cast<int>(some.size()) < most && Pick(3) == 0) some.push_back(tag);
        }
        return some;
    }

    std::string AnyName() {
        // Chosen to collide: "Flow" with 1 appended equals "FLOW1" when case is ignored, and names
        // ending in digits test how the paste counts on.
        const char* const names[] = {"Flow", "flow", "FLOW1", "Level7", "level8", "T", "t9"};
        return names[Pick(std::size(names))] + (Pick(2) ? std::to_string(Pick(30)) : "");
    }

    std::string AnyAddress() {
        // Half of the addresses come from 40000 to 40059, a range small enough for frequent
        // clashes. The rest are spellings: the three forms of 0x1a are equal without regard to
        // case, while "040001" and "40001" are different texts.
        const char* const addresses[] = {"40001", "040001", "0x1a", "0X1A", "0x1A", "12ab"};
        return Pick(2) ? std::to_string(40000 + Pick(60)) : addresses[Pick(std::size(addresses))];
    }

    void AddSomeTags(CGroupNode& node, int count) {
        for (int i = 0; i < count; ++i) {
            AddTag(node, AnyName(), Pick(4), AnyAddress(), kTypeWord, kModbusHoldingRegisters, 1 + Pick(200))
                .EnableSubAddr = Pick(4) == 0;
        }
    }

    // Renames, readdresses, deletes or cuts, as the dialogs and the view do.
    void ChangeSomething() {
        // The choice may be empty; then the step changes nothing, and the paste must still agree.
        CGroupNode& node = AnyNode();
        const std::vector<CTagItem*> some = SomeTagsOf(node, 6);
        switch (Pick(3)) {
        case 0:
            // Nothing here keeps names distinct, so a list can hold duplicates and the later paste
            // or import has to cope with them.
            for (CTagItem* tag : some) tag->Name = AnyName();
            break;
        case 1:
            for (CTagItem* tag : some) {
                // Changing the id along with the address moves the tag into the address set of
                // another register kind.
                tag->RegisterID = Pick(4);
                tag->Address = AnyAddress();
            }
            break;
        default: node.RemoveTags(some, true); break;
        }
    }

    // The paste by the rules, read by scans; then the real one, compared.
    void PasteAndCompare(CGroupNode& into, const std::string& block, const std::vector<CopiedFields>& copied) {
        // Names are gathered from the receiving node alone, addresses from the whole device. Both
        // must be read before PasteTags adds to the lists.
        std::vector<std::string> names;
        for (const CTagItem* tag : into.Tags()) names.push_back(tag->Name);
        std::vector<CTagItem*> peers;
        into.GetDevice()->CollectTags(peers);
        std::vector<std::pair<int, std::string>> addresses;
        for (const CTagItem* tag : peers) addresses.emplace_back(tag->RegisterID, tag->Address);
        std::vector<std::string> expectedNames, expectedAddresses;
        for (const CopiedFields& source : copied) {
            std::string name = source.name;
            // Changes the text in place until the scan finds it free, as "Level" turns into
            // "Level1" when Level is taken.
            MakeUniqueText(name, [&](std::string_view candidate) { return TakenIn(names, candidate); });
            std::string address = source.address;
            if (!source.masked) {
                MakeUniqueText(address, [&](std::string_view candidate) {
                    return std::ranges::any_of(addresses, [&](const auto& peer) {
                        return peer.first == source.registerId && EqualsIgnoreCase(peer.second, candidate);
                    });
                });
            }
            // Each result counts as taken for the tags after it: two copied tags named "Flow" must
            // end with different names. The address of a masked tag joins too, so a later unmasked
            // one avoids it.
            names.push_back(name);
            addresses.emplace_back(source.registerId, address);
            expectedNames.push_back(name);
            expectedAddresses.push_back(address);
        }
        // Taken before the paste; the new tags are then put in one at a time by scan, in the order
        // they were pasted.
        std::vector<const CTagItem*> order(into.Tags().begin(), into.Tags().end());

        CNodeTagTarget target(into);
        const std::vector<CTagItem*> pasted = PasteTags(block, target);
        // An ASSERT leaves just this helper, not the test; the loop in the test looks for the
        // failure afterwards.
        ASSERT_EQ(pasted.size(), copied.size());
        for (std::size_t i = 0; i < pasted.size(); ++i) {
            EXPECT_EQ(pasted[i]->Name, expectedNames[i]);
            EXPECT_EQ(pasted[i]->Address, expectedAddresses[i]);
            InsertByScan(order, *pasted[i]);
        }
        // Compares pointers, so tags of equal name in the wrong order are noticed.
        EXPECT_EQ(std::vector<const CTagItem*>(into.Tags().begin(), into.Tags().end()), order);
    }

    // Rows of the same name fill the first tag of that name in list order.
    void ImportAndCompare(CGroupNode& into, const std::vector<const CTagItem*>& rows) {
        // The list before the import is both the base for the expected order and the set of names
        // that rows can fill.
        std::vector<const CTagItem*> before(into.Tags().begin(), into.Tags().end());
        std::vector<std::string> newNames;
        for (const CTagItem* row : rows) {
            const auto same = [&](const CTagItem* tag) { return EqualsIgnoreCase(tag->Name, row->Name); };
            // A row adds a tag if its name is neither in the node nor added by an earlier row.
            // Rows "T" and "t" thus give one new tag, spelled "T".
            if (std::ranges::none_of(before, same) && !TakenIn(newNames, row->Name)) newNames.push_back(row->Name);
        }
        const auto file = dir / "rows.csv";
        ASSERT_TRUE(ExportTagsCsv(file, rows));
        CNodeTagTarget target(into);
        ASSERT_EQ(ImportTagsCsv(file, target), CsvImportResult::Imported);
        ASSERT_EQ(target.AddedTags().size(), newNames.size());
        for (std::size_t i = 0; i < newNames.size(); ++i) EXPECT_EQ(target.AddedTags()[i]->Name, newNames[i]);
        // Tags that were there before must keep their places; rows that matched them add nothing.
        for (const CTagItem* added : target.AddedTags()) InsertByScan(before, *added);
        EXPECT_EQ(std::vector<const CTagItem*>(into.Tags().begin(), into.Tags().end()), before);
    }

    ProtocolFolder shipped;
    TempFolder dir;
    EventCapture events;
    CProjectModel model;
    CDriverNode& driver = AddDriver(model, "D1", "netmbap");
    CChannelNode& channel = AddChannel(driver, "C1");
    CDeviceNode& device = AddDevice(channel, "Dev1", 1);
    CGroupNode& group1 = AddGroup(device, "G1");
    CGroupNode& group2 = AddGroup(device, "G2");

private:
    // A fixed seed, so a run can be repeated to reach a failing step again.
    std::mt19937 m_random{11};
};

TEST_F(PasteInterleavedTest, PasteAndImportFollowTheRulesAfterEveryChange) {
    // The cast gives the braced list one element type; &device alone would be a CDeviceNode
    // pointer and the list type could not be deduced.
    for (CGroupNode* node : {static_cast<CGroupNode*>(&device), &group1, &group2}) AddSomeTags(*node, 40);
    for (int step = 0; step < 400; ++step) {
        ChangeSomething();
        CGroupNode& source = AnyNode();
        // Chosen after the change, since the change may have deleted tags. Source and destination
        // are drawn separately and may be the same node.
        const std::vector<CTagItem*> some = SomeTagsOf(source, 12);
        const std::vector<const CTagItem*> copied(some.begin(), some.end());
        switch (Pick(3)) {
        case 0: PasteAndCompare(AnyNode(), CopyTags(copied), FieldsOf(copied)); break;
        case 1: {  // cut, then paste where the cut tags were or elsewhere
            const std::string block = CopyTags(copied);
            // The block and the fields are both taken before the cut; the pointers in copied are
            // not used after it.
            const std::vector<CopiedFields> fields = FieldsOf(copied);
            source.RemoveTags(some, true);
            PasteAndCompare(AnyNode(), block, fields);
            break;
        }
        default: ImportAndCompare(AnyNode(), copied); break;
        }
        // Stops at the first bad step and names it; otherwise the remaining steps would go on from
        // a state already known to be wrong.
        if (::testing::Test::HasFailure()) FAIL() << "step " << step;
        // Pastes add up to 12 tags a step, so the lists tend to grow and the scans get slower.
        // Above 600 tags, up to 100 are removed from each node.
        if (device.Tags().GetCount() + group1.Tags().GetCount() + group2.Tags().GetCount() > 600) {
            for (CGroupNode* node : {static_cast<CGroupNode*>(&device), &group1, &group2})
                node->RemoveTags(SomeTagsOf(*node, 100), true);
        }
    }
}

}  // namespace
}  // namespace velmora::tool
