/*
 * Checks that data type names and codes 0 to 9 convert into each other, ignoring case but not
 * stray blanks.
 */
#include "common/data_type_names.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(DataTypeNames, NamesAndCodesBothWays) {
    for (int code = 0; code <= 9; ++code) {
        std::string name;
        GetDataTypeName(code, name);
        EXPECT_EQ(DataTypeFromName(name), code) << name;
    }
    EXPECT_EQ(DataTypeFromName("dword"), 4);
    EXPECT_EQ(DataTypeFromName("BOOLEAN"), 1);
    EXPECT_EQ(DataTypeFromName(""), std::nullopt);
    EXPECT_EQ(DataTypeFromName("Float "), std::nullopt);
    // An unknown code must leave the caller's string as it was.
    std::string kept = "kept";
    GetDataTypeName(10, kept);
    EXPECT_EQ(kept, "kept");
}

}  // namespace
}  // namespace velmora
