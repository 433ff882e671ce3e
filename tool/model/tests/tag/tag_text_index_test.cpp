/*
 * Tests an index from texts to tags that ignores ASCII case and can also turn a taken name into a
 * free one. The index holds plain pointers, so the tags must outlive it in each test. MakeUnique
 * changes the text but does not enter it: a caller that wants the name reserved has to add it
 * before the next search.
 */
#include "tag/tag_text_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

// A match needs the whole text, so neither a shorter beginning nor a trailing blank finds "Temp".
TEST(TagTextIndexTest, FindsWithoutRegardToCaseAndKeepsTheFirstTag) {
    CTagItem temp, level, later;
    CTagTextIndex index;
    index.Add("Temp", &temp);
    index.Add("0x1A", &level);
    index.Add("TEMP", &later);
    EXPECT_EQ(index.Find("tEMP"), &temp) << "the tag entered first under a text stays";
    EXPECT_EQ(index.Find("0X1a"), &level);
    EXPECT_EQ(index.Find("Tem"), nullptr);
    EXPECT_EQ(index.Find("Temp "), nullptr);
    EXPECT_EQ(index.Find("témp"), nullptr) << "only ASCII letters fold";
}

// A taken name has its trailing number raised, or gets a number from 1 if it has none, until it is
// free. The result holds at most 32 characters: 31 letters and a 9 become 30 letters and 10. At
// 2147483647, the largest int, the call returns false and leaves the name alone.
TEST(TagTextIndexTest, UniqueTexts) {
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
        {"32 characters, not bytes",
         {"温度温度温度温度温度温度温度温度温度温度温度温度温度温度温度温度"},
         "温度温度温度温度温度温度温度温度温度温度温度温度温度温度温度温度",
         true,
         "温度温度温度温度温度温度温度温度温度温度温度温度温度温度温度温1"},
    };
    for (const UniqueCase& c : cases) {
        // Sized once and never grown, so the addresses given to the index stay valid.
        std::vector<CTagItem> tags(c.existing.size());
        CTagTextIndex index;
        for (std::size_t i = 0; i < tags.size(); ++i) index.Add(c.existing[i], &tags[i]);
        std::string name = c.name;
        EXPECT_EQ(index.MakeUnique(name), c.unique) << c.label;
        EXPECT_EQ(name, c.result) << c.label;
    }
}

// A paste makes one text after the other unique and adds it: each search
// gives what a search through every number would give.
TEST(TagTextIndexTest, RepeatedSearchesFindTheFirstFreeNumberEachTime) {
    CTagItem tag;
    CTagTextIndex index;
    // All entries share one tag, since only the texts matter to the search.
    for (const char* text : {"P1", "P2", "P3", "P4", "P5", "P7", "q"}) index.Add(text, &tag);
    // P1 skips 2 to 5 and gets P6. P2 then finds 3 to 7 taken and gets P8. The new name keeps the
    // case it was asked in, so p3 gives p9, which in turn blocks P9 and sends P7 to P10.
    const std::pair<const char*, const char*> steps[] = {
        {"P1", "P6"}, {"P2", "P8"}, {"p3", "p9"}, {"P7", "P10"}, {"P1", "P11"}, {"P12", "P12"}, {"P1", "P13"},
        {"q", "q1"},  {"Q", "Q2"},
    };
    for (const auto& [name, expected] : steps) {
        std::string text = name;
        ASSERT_TRUE(index.MakeUnique(text)) << name;
        EXPECT_EQ(text, expected) << name;
        // Without this the later steps would be given the same numbers again.
        index.Add(text, &tag);
    }
}

}  // namespace
}  // namespace velmora::tool
