/*
 * Checks which texts are accepted as a register address, a station and an initial value. Each test
 * runs a table of texts and expected verdicts through one of the three checks, and a failing row
 * prints its text in quotes, so blanks and empty strings stay visible. Many rows sit just inside
 * or just outside a limit, so a bound that moves by one is noticed.
 */
#include "tag/usable_values.h"

#include <gtest/gtest.h>

#include "common/tag_value_record.h"

namespace velmora::tool {
namespace {

// The accepted numbers run from 1 to 65536. The 22-digit row is too large for a 64-bit integer, so
// it must fail rather than wrap into the range.
TEST(UsableValues, RegisterAddressesAreThoseSomePlugInReads) {
    const struct {
        const char* text;
        bool usable;
    } cases[] = {
        {"1", true},      {"40001", true},  {"65536", true},   {"0x10", true},
        {" 1 2 ", true},  {"100.WO", true}, {"100.&101|1", true},
        {"1.2.3", true},  // the older plug-ins read the leading number
        {"", false},      {"0", false},     {"-5", false},     {"abc", false},
        {"65537", false}, {"7000000000000000000000", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsUsableRegisterAddress(c.text), c.usable) << '"' << c.text << '"';
}

// Unlike a register address, a station may be empty or 0. Leading zeros do no harm, but a trailing
// blank or control character does.
TEST(UsableValues, StationsAreEmptyOrAUnitNumber) {
    const struct {
        const char* text;
        bool usable;
    } cases[] = {{"", true},     {"0", true},   {"247", true}, {"255", true},     {"0001", true},
                 {"256", false}, {"abc", false}, {"-1", false}, {"1 ", false}, {"1\x01", false}};
    for (const auto& c : cases) EXPECT_EQ(IsUsableStation(c.text), c.usable) << '"' << c.text << '"';
}

// 1e39 fails for the float type because the largest float is about 3.4e38, and nan and inf fail
// although C's own number parsing accepts them.
TEST(UsableValues, InitialValuesFitTheirDataType) {
    const struct {
        int type;
        const char* text;
        bool usable;
    } cases[] = {
        {kTypeWord, "", true},           {kTypeWord, "65535", true},       {kTypeWord, "65536", false},
        {kTypeWord, "-1", false},        {kTypeWord, "abc", false},        {kTypeWord, "1.5", false},
        {kTypeBoolean, "1", true},       {kTypeBoolean, "2", false},       {kTypeShort, "-32768", true},
        {kTypeShort, "32768", false},    {kTypeDWord, "4294967295", true}, {kTypeLong, "-2147483649", false},
        {kTypeFloat, "-1.5e3", true},    {kTypeFloat, "1e39", false},      {kTypeDouble, "1e300", true},
        {kTypeDouble, "nan", false},     {kTypeDouble, "inf", false},      {kTypeString, "abc", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUsableInitialValue(c.type, c.text), c.usable) << "type " << c.type << " \"" << c.text << '"';
}

}  // namespace
}  // namespace velmora::tool
