#include "tag/tag_list.h"

#include <gtest/gtest.h>

#include <deque>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/tag_order_reference.h"
#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

using testing::InsertByScan;

struct TagSpec {
    int registerId;
    const char* address;
    const char* name;
};

// Tags inserted in the given order; the names in list order.
class TagListTest : public ::testing::Test {
protected:
    CTagItem& Add(const TagSpec& spec) {
        CTagItem& tag = m_tags.emplace_back();
        tag.RegisterID = spec.registerId;
        // Moved in: GCC 12 warns falsely of an overlap when a fresh string is assigned a C string.
        tag.Address = std::string(spec.address);
        tag.Name = std::string(spec.name);
        list.InsertSorted(&tag);
        return tag;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const CTagItem* tag : list) names.push_back(tag->Name);
        return names;
    }

    CTagList list;

private:
    std::deque<CTagItem> m_tags;
};

TEST_F(TagListTest, SortsByRegisterKindThenAddressOrName) {
    struct SortCase {
        const char* name;
        std::vector<TagSpec> inserted;
        std::vector<std::string> order;
    };
    const SortCase cases[] = {
        {"digit addresses by value", {{0, "10", "a"}, {0, "9", "b"}, {0, "100", "c"}}, {"b", "a", "c"}},
        {"other addresses by name ignoring case", {{0, "x1", "b"}, {0, "x2", "A"}}, {"A", "b"}},
        {"register kind first", {{4, "1", "a"}, {0, "500", "b"}, {3, "1", "c"}}, {"b", "c", "a"}},
        {"equal keys keep insertion order", {{0, "5", "first"}, {0, "5", "second"}, {0, "05", "third"}},
         {"first", "second", "third"}},
        {"member address read by its leading digits", {{0, "20abc", "m"}, {0, "7", "n"}, {0, "30", "o"}},
         {"n", "m", "o"}},
        {"member without digits counts 0", {{0, "abc", "m"}, {0, "0", "n"}, {0, "1", "o"}}, {"m", "n", "o"}},
        {"empty address is digits only", {{0, "3", "m"}, {0, "", "n"}}, {"n", "m"}},
        {"huge numbers saturate", {{0, "99999999999999999999999", "m"}, {0, "18446744073709551614", "n"}},
         {"n", "m"}},
    };
    for (const SortCase& c : cases) {
        list = CTagList();
        for (const TagSpec& spec : c.inserted) Add(spec);
        EXPECT_EQ(Names(), c.order) << c.name;
    }
}

// Thousands of tags of mixed keys (digit and other addresses, names that
// differ in case only, equal keys), inserted singly and in batches, also after
// members were changed in place so that the list no longer follows the rule:
// the same order as inserting each by a scan.
TEST_F(TagListTest, BatchesGiveTheOrderOfSingleInsertions) {
    std::mt19937 random(7);
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    const char* const addresses[] = {"", "0", "7", "07", "12", "300", "12x", "x", "0x1A", "99999999999999999999"};
    const char* const names[] = {"a", "A", "b", "Flow", "flow", "FLOW1", "z", "_", "Ä"};
    std::deque<CTagItem> tags;
    std::vector<const CTagItem*> expected;
    const auto makeTags = [&](int count) {
        std::vector<CTagItem*> made;
        for (int i = 0; i < count; ++i) {
            CTagItem& tag = tags.emplace_back();
            tag.RegisterID = pick(3);
            tag.Address = pick(3) == 0 ? std::to_string(pick(5000)) : addresses[pick(std::size(addresses))];
            tag.Name = names[pick(std::size(names))] + std::to_string(pick(40));
            made.push_back(&tag);
        }
        return made;
    };
    for (int round = 0; round < 12; ++round) {
        const std::vector<CTagItem*> batch = makeTags(round % 3 == 0 ? 1 : 700);
        for (const CTagItem* tag : batch) InsertByScan(expected, *tag);
        if (batch.size() == 1) {
            list.InsertSorted(batch.front());
        } else {
            list.InsertSorted(batch);
        }
        ASSERT_EQ(std::vector<const CTagItem*>(list.begin(), list.end()), expected) << "round " << round;
        // Edits in place, as the tag dialog and batch modify make them.
        for (int i = 0; i < 50; ++i) {
            CTagItem& edited = tags[pick(static_cast<int>(tags.size()))];
            edited.RegisterID = pick(3);
            edited.Address = std::to_string(pick(5000));
            edited.Name = names[pick(std::size(names))];
        }
    }
}

TEST_F(TagListTest, RemovingTakesOffOnlyMembersOnce) {
    CTagItem& a = Add({0, "1", "a"});
    CTagItem& b = Add({0, "2", "b"});
    CTagItem& c = Add({0, "3", "c"});
    CTagItem stranger;
    CTagItem* const leaving[] = {&c, &stranger, &a, &c};
    EXPECT_EQ(list.Remove(leaving), (std::vector<CTagItem*>{&a, &c})) << "in list order, each once";
    EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(list.GetAt(0), &b);
}

}  // namespace
}  // namespace velmora::tool
