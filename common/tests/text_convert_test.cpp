/*
 * Checks conversion between UTF-8 and UTF-16 and the reading of a number from wide text. Valid
 * text must survive the round trip, and malformed input on either side must give no result instead
 * of a repaired one. The validity check is also tried at many offsets, and number reading on many
 * threads at once.
 */
#include "common/text_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace velmora {
namespace {

TEST(TextConvert, RoundTripsAcrossPlanes) {
    const std::string samples[] = {"", "plain", "Grüße", "温度", "a\xF0\x9F\x98\x80z" /* U+1F600 */};
    for (const std::string& text : samples) {
        const auto wide = Utf8ToWide(text);
        ASSERT_TRUE(wide) << text;
        const auto back = WideToUtf8(*wide);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, text);
    }
}

TEST(TextConvert, SurrogatePairsAreFormedAndChecked) {
    const auto wide = Utf8ToWide("\xF0\x9F\x98\x80");
    ASSERT_TRUE(wide);
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    EXPECT_EQ(*wide, (std::u16string{char16_t(0xD83D), char16_t(0xDE00)}));
    EXPECT_FALSE(WideToUtf8(std::u16string{char16_t(0xD83D)}));                 // lone high
    EXPECT_FALSE(WideToUtf8(std::u16string{char16_t(0xDE00), u'a'}));           // lone low
    EXPECT_FALSE(WideToUtf8(std::u16string{char16_t(0xD83D), u'a'}));           // high then no low
}

TEST(TextConvert, InvalidUtf8GivesNothing) {
    const char* bad[] = {
        "\x80",              // stray continuation
        "\xC3",              // truncated
        "\xC0\xAF",          // overlong
        "\xED\xA0\x80",      // encoded surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "ok\xFF",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(Utf8ToWide(text)) << text;
        EXPECT_FALSE(Utf8ToNarrow(text)) << text;
        EXPECT_FALSE(IsValidUtf8(text)) << text;
    }
}

// Long ASCII runs are checked four words and then a word at a time: a bad or a
// good sequence at any offset from a block's start, and a character across a
// block's end, must be judged as byte by byte.
TEST(TextConvert, Utf8CheckAtEveryOffsetOfALongText) {
    struct Case {
        const char* sequence;
        bool valid;
    };
    const Case cases[] = {
        {"\x80", false}, {"\xC3", false}, {"\xC0\xAF", false}, {"\xED\xA0\x80", false}, {"\xFF", false},
        {"\xC3\xBC", true}, {"\xE6\xB8\xA9", true}, {"\xF0\x9F\x98\x80", true},
    };
    for (const Case& c : cases) {
        // With 8-byte words a block is 32 bytes, so offsets up to 41 place the sequence in the
        // block, in the single word after it and in the bytes behind that.
        for (size_t offset = 0; offset <= 41; ++offset) {
            const std::string text = std::string(offset, 'a') + c.sequence + std::string(41, 'z');
            EXPECT_EQ(IsValidUtf8(text), c.valid) << offset << " " << c.sequence;
            // Here nothing follows the sequence, so a character cut short meets the end of the
            // text instead of a "z".
            const std::string atEnd = std::string(offset, 'a') + c.sequence;
            EXPECT_EQ(IsValidUtf8(atEnd), c.valid) << offset << " at the end " << c.sequence;
        }
    }
}

TEST(TextConvert, FileCodePageIsUtf8) {
    EXPECT_EQ(WideToFileCodePage(u"Grüße"), std::optional<std::string>("Grüße"));
    EXPECT_EQ(Utf8ToNarrow("温度.zvp"), std::optional<std::string>("温度.zvp"));
}

TEST(TextConvert, WideToDoubleReadsTheLeadingNumber) {
    EXPECT_DOUBLE_EQ(WideToDouble(u"12.5abc"), 12.5);
    EXPECT_DOUBLE_EQ(WideToDouble(u"  -3e2"), -300.0);
    EXPECT_DOUBLE_EQ(WideToDouble(u"abc12"), 0.0);
    EXPECT_DOUBLE_EQ(WideToDouble(u""), 0.0);
    EXPECT_DOUBLE_EQ(WideToDouble(std::u16string(1, char16_t{0xD800}) + u"1"), 0.0) << "a lone surrogate converts to nothing";
    // The 254 spaces and the "1" fill the 255 characters, so the "2" is lost and the result is 1,
    // not 12.
    EXPECT_DOUBLE_EQ(WideToDouble(std::u16string(254, u' ') + u"12"), 1.0) << "only the first 255 characters count";
}

TEST(TextConvert, WideToDoubleOnManyThreadsAtOnce) {
    constexpr int kThreads = 8;
    // Each thread counts in its own element and the vector is not resized while they run, so no
    // lock is needed.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            const std::string text = std::to_string(t) + ".25";
            const std::u16string wide(text.begin(), text.end());
            for (int i = 0; i < 20000; ++i) {
                // The exact comparison is sound because .25 has an exact binary form.
                if (WideToDouble(wide) != t + 0.25) ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

}  // namespace
}  // namespace velmora
