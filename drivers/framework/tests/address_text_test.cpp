/*
 * Checks how address text becomes a number and how it becomes a tag address with modifier bits.
 * Both tests walk a table and print the text of a failing case. The tables are the specification
 * here: a new spelling is covered by adding a row.
 */
#include "framework/address_text.h"

#include <gtest/gtest.h>

namespace velmora::drivers {
namespace {

struct NumberCase {
    const char* text;
    int64_t number;
};

// Blanks are dropped and reading stops at the first character that does not fit, so "12abc" gives
// 12. Hexadecimal text counts from zero and gets one added: "0x10" is 16 + 1 = 17, and "0x" is 0 +
// 1 = 1. Too large a number is capped at 2147483647.
TEST(AddressTextNumber, FollowsTheSharedRule) {
    const NumberCase cases[] = {
        {"", 0},       {"1", 1},         {"40001", 40001}, {"0x10", 17},   {"0X10", 17},
        {" 1 2 ", 12}, {"-5", -5},       {"+7", 7},        {"12abc", 12},  {"abc", 0},
        {"0x", 1},     {"0xFFFF", 65536}, {"0x10000", 65537}, {"99999999999999", 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(CAddressText(c.text).ToNumber(), c.number) << c.text;
}

struct AddressCase {
    const char* text;
    AddressGrammar grammar;
    // When this is false the address and modifier columns are not compared.
    bool valid;
    uint16_t address;
    uint32_t modifier;
};

constexpr auto kFull = AddressGrammar::kFull;
constexpr auto kMbap = AddressGrammar::kFullWithoutOrBits;
constexpr auto kOld = AddressGrammar::kDecimal;

// The address is the number less one, so "40001" gives 40000 and "0x10" gives 17 - 1 = 16. Bit
// masks are binary text: "&101" puts 5 in the upper half of the modifier and "|1" puts 1 in the
// lower, together 0x00050001. The lower half stays 0 under kMbap, or when nothing stands between
// "&" and "|". kOld ignores suffixes and stops at an inner blank, so "1 2" is 1 and gives address
// 0.
TEST(AddressTextTag, ParsesEveryGrammar) {
    const AddressCase cases[] = {
        {"40001", kFull, true, 40000, 0},
        {"1", kFull, true, 0, 0},
        {"0", kFull, false, 0, 0},
        {"", kFull, false, 0, 0},
        {"-5", kFull, false, 0, 0},
        {"0x10", kFull, true, 16, 0},
        {"0X10", kFull, true, 16, 0},
        {" 1 2 ", kFull, true, 11, 0},
        {"100.WO", kFull, true, 99, kModifierWriteOnly},
        {"100.wo", kFull, true, 99, kModifierWriteOnly},
        {"100.Wo", kFull, true, 99, kModifierWriteOnly},
        {"100.hibyte", kFull, true, 99, kModifierHiByte},
        {"100.LOBYTE", kFull, true, 99, kModifierLoByte},
        {"100.Sum", kFull, true, 99, kModifierSum},
        {"100.BCD", kFull, true, 99, kModifierBcd},
        {"100.XYZ", kFull, true, 99, 0},
        {"100.", kFull, true, 99, 0},
        {"100.&101", kFull, true, 99, 0x00050000},
        {"100.&&101", kFull, true, 99, 0x00050000},
        {"100.&101|1", kFull, true, 99, 0x00050001},
        {"100.&101|1", kMbap, true, 99, 0x00050000},
        {"100.&|11", kFull, true, 99, 0},
        {"100.&0|11", kFull, true, 99, 3},
        {"1.2.3", kFull, false, 0, 0},
        {"..5", kFull, true, 4, 0},
        {"65536", kFull, true, 65535, 0},
        {"0xFFFF", kFull, true, 65535, 0},
        // Numbers beyond 16 bits make no tag instead of wrapping to register 0.
        {"65537", kFull, false, 0, 0},
        {"0X10000", kFull, false, 0, 0},
        {"100.WO", kOld, true, 99, 0},
        {" +100", kOld, true, 99, 0},
        {"0X10", kOld, false, 0, 0},
        {"1 2", kOld, true, 0, 0},
        {"65537", kOld, false, 0, 0},
        {"-1", kOld, false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = CAddressText(c.text).ToTagAddress(c.grammar);
        ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
        if (!parsed) continue;
        EXPECT_EQ(parsed->address, c.address) << c.text;
        EXPECT_EQ(parsed->modifier, c.modifier) << c.text;
    }
}

}  // namespace
}  // namespace velmora::drivers
