/*
 * Pins down how a text is cut at a separator and what reading past the last part gives. Table rows
 * compare the list of parts and the count separately.
 */
#include "text/split_string.h"

#include <gtest/gtest.h>

namespace velmora::tool {
namespace {

struct SplitCase {
    const char* text;
    const char* separator;
    std::vector<std::string> parts;
};

TEST(SplitStringTest, KeepsEmptyParts)
{
    // A separator found n times gives n + 1 parts, so the empty text still has one. It matches as
    // a whole and by case: "a:b" stays uncut at "::", and "ABC" at "b".
    const SplitCase cases[] = {
        {"", ".", {""}},
        {"Tag1", ".", {"Tag1"}},
        {"a..b", ".", {"a", "", "b"}},
        {".T1", ".", {"", "T1"}},
        {"T1.", ".", {"T1", ""}},
        {"Channel.Device.Group.Tag._Status", ".", {"Channel", "Device", "Group", "Tag", "_Status"}},
        {"1::2::3", "::", {"1", "2", "3"}},
        {"a:b", "::", {"a:b"}},
        {"Abc", "b", {"A", "c"}},
        {"ABC", "b", {"ABC"}},
    };
    for (const auto& c : cases) {
        SplitString split(c.text, c.separator);
        EXPECT_EQ(split.Parts(), c.parts) << c.text;
        EXPECT_EQ(split.GetCount(), c.parts.size()) << c.text;
    }
}

TEST(SplitStringTest, PartsBeyondTheCountAreEmptyAndZero)
{
    SplitString split("1.5,x,-2e3", ",");
    EXPECT_EQ(split.GetPart(1), "x");
    // The three parts have indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(split.GetPart(3), "");
    EXPECT_DOUBLE_EQ(split.GetPartAsDouble(0), 1.5);
    EXPECT_DOUBLE_EQ(split.GetPartAsDouble(1), 0.0);
    EXPECT_DOUBLE_EQ(split.GetPartAsDouble(2), -2000.0);
    EXPECT_DOUBLE_EQ(split.GetPartAsDouble(3), 0.0);
}

}  // namespace
}  // namespace velmora::tool
