#include "tag/tag_list.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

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
        tag.Address = spec.address;
        tag.Name = spec.name;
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

TEST_F(TagListTest, LookupsByNameAndAddress) {
    CTagItem& t1 = Add({0, "400", "Temp"});
    CTagItem& t2 = Add({3, "0x1A", "Level"});
    EXPECT_EQ(list.FindByName("TEMP"), &t1);
    EXPECT_EQ(list.FindByName("Tem"), nullptr);
    EXPECT_EQ(list.FindByAddress(3, "0X1a"), &t2);
    EXPECT_EQ(list.FindByAddress(0, "0x1A"), nullptr) << "the register kind must match too";
    EXPECT_EQ(list.FindByAddress(0, "400"), &t1);
}

TEST_F(TagListTest, UniqueNames) {
    const std::string name30(30, 'n');
    const std::string name31(31, 'n');
    struct UniqueCase {
        const char* label;
        std::vector<std::string> existing;
        std::string name;
        bool unique;
        std::string result;
    };
    const UniqueCase cases[] = {
        {"free name kept", {"Tag"}, "Other", true, "Other"},
        {"Tag becomes Tag2 past Tag1", {"Tag", "Tag1"}, "Tag", true, "Tag2"},
        {"case is ignored", {"TAG", "tag1"}, "Tag", true, "Tag2"},
        {"Tag7 becomes Tag8", {"Tag7"}, "Tag7", true, "Tag8"},
        {"Tag7 skips taken numbers", {"Tag7", "Tag8", "tag9"}, "Tag7", true, "Tag10"},
        {"32 characters ending in 9", {name31 + "9"}, name31 + "9", true, name30 + "10"},
        {"longer names are cut to 32", {name31 + "xy"}, name31 + "xy", true, name31 + "1"},
        {"all digits", {"42"}, "42", true, "43"},
        {"counter at the limit gives up", {"T2147483647"}, "T2147483647", false, "T2147483647"},
    };
    for (const UniqueCase& c : cases) {
        list = CTagList();
        for (const std::string& name : c.existing) Add({0, "", name.c_str()});
        std::string name = c.name;
        EXPECT_EQ(list.MakeUniqueName(name), c.unique) << c.label;
        EXPECT_EQ(name, c.result) << c.label;
    }
}

TEST_F(TagListTest, UniqueNamesCountCharactersNotBytes) {
    const std::string wide = "温度温度温度温度温度温度温度温度温度温度温度温度温度温度温度温度";  // 32 characters
    Add({0, "", wide.c_str()});
    std::string name = wide;
    ASSERT_TRUE(list.MakeUniqueName(name));
    EXPECT_EQ(name, "温度温度温度温度温度温度温度温度温度温度温度温度温度温度温度温1");
}

}  // namespace
}  // namespace velmora::tool
