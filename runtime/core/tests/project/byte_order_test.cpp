/*
 * Checks how values delivered by a device are rearranged by its byte order settings. The first two
 * tests feed fixed bit patterns to the 32-bit and 64-bit reorder functions, including orders
 * outside 0 to 7. The last one goes through ApplyDeviceByteOrder(), which picks the setting by the
 * value's type and changes the value in place.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "project/byte_order.h"

namespace velmora {
namespace {

// The bytes 11 22 33 44 read as a little-endian number are 0x44332211. A label names the delivered
// bytes from the most significant down: "2143" gives 0x22114433. Orders outside 0 to 7 have an
// empty label and leave the value as order 0 does.
TEST(ByteOrder, DWordOrdersOfTheDeliveredBytes11223344) {
    struct Case {
        int order;
        const char* label;
        uint32_t result;
    };
    const Case cases[] = {
        {0, "4321", 0x44332211}, {1, "4312", 0x44331122}, {2, "3421", 0x33442211}, {3, "3412", 0x33441122},
        {4, "2143", 0x22114433}, {5, "2134", 0x22113344}, {6, "1243", 0x11224433}, {7, "1234", 0x11223344},
        {8, "", 0x44332211},     {-1, "", 0x44332211},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ByteOrderLabel(c.order), c.label) << c.order;
        EXPECT_EQ(ReorderDWord(0x44332211, c.order), c.result) << c.order;
    }
}

// Orders 3 and 4 reverse the four 16-bit words. Order 7 keeps each 32-bit half in place and
// exchanges the two words inside it: 88776655 becomes 66558877. The other orders tried, -1 and 8
// included, change nothing.
TEST(ByteOrder, DoubleFollowsFloatSwapThreeFourAndSeven) {
    const uint64_t delivered = 0x8877665544332211ull;
    const uint64_t reversedWords = 0x2211443366558877ull;
    const uint64_t halvesSwapped = 0x6655887722114433ull;
    for (int order = -1; order <= 8; ++order) {
        const uint64_t expected = order == 3 || order == 4 ? reversedWords : order == 7 ? halvesSwapped : delivered;
        EXPECT_EQ(ReorderDouble(delivered, order), expected) << order;
    }
}

TEST(ByteOrder, AppliedByTypeWithTheDeviceSettings) {
    // The three settings apply to 16-bit words, to 32-bit integers, and to floats and doubles, in
    // that order.
    const DeviceByteOrder order{1, 4, 7};
    TagValue word{};
    word.type = kTypeShort;
    word.value.word = 0x1234;
    ApplyDeviceByteOrder(word, order);
    EXPECT_EQ(word.value.word, 0x3412);

    TagValue unswapped = word;
    ApplyDeviceByteOrder(unswapped, DeviceByteOrder{-1, 0, 0});
    EXPECT_EQ(unswapped.value.word, 0x3412);

    TagValue dword{};
    dword.type = kTypeLong;
    dword.value.dword = 0x44332211;
    ApplyDeviceByteOrder(dword, order);
    EXPECT_EQ(dword.value.dword, 0x22114433u);

    TagValue single{};
    single.type = kTypeFloat;
    const uint32_t floatBits = 0x40490FDB;  // pi
    // The bits are copied, since an assignment would convert the integer to a float by value. They
    // are compared as bits for the same reason.
    std::memcpy(&single.value.floatValue, &floatBits, 4);
    ApplyDeviceByteOrder(single, order);
    uint32_t reordered = 0;
    std::memcpy(&reordered, &single.value.floatValue, 4);
    EXPECT_EQ(reordered, 0xDB0F4940u);

    TagValue dbl{};
    dbl.type = kTypeDouble;
    dbl.value.raw = 0x8877665544332211ull;
    ApplyDeviceByteOrder(dbl, order);
    EXPECT_EQ(dbl.value.raw, 0x6655887722114433ull);

    TagValue flag{};
    flag.type = kTypeBoolean;
    flag.value.raw = 0x01;
    // A Boolean stays as it is even when all three settings ask for a swap.
    ApplyDeviceByteOrder(flag, DeviceByteOrder{1, 7, 7});
    EXPECT_EQ(flag.value.raw, 0x01u);
}

}  // namespace
}  // namespace velmora
