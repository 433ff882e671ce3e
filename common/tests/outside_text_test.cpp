// Outside 8-bit text: UTF-8 kept, anything else read in the code page of the
// language, what still does not convert marked with U+FFFD.
#include "common/outside_text.h"

#include <gtest/gtest.h>

#include "common/language_table.h"

namespace velmora {
namespace {

// The language id under which the cases below expect bytes to be read and written as GBK.
constexpr uint16_t kLangChinese = 2052;

TEST(OutsideText, IsReadInTheCodePageOfTheLanguage) {
    struct Case {
        const char* what;
        const char* bytes;
        uint16_t langId;
        const char* text;
    };
    // The same bytes can read differently by language: 0xB0 before "C" is a degree sign and a
    // letter in Windows-1252, but one two-byte character in GBK, because 0x43 can be a trail byte.
    // Valid UTF-8 wins under both languages. Literals are split before "C" and "1" because a hex
    // escape would otherwise swallow those characters as further digits.
    const Case cases[] = {
        {"UTF-8 under English", "25\xC2\xB0" "C \xE6\xB8\xA9\xE5\xBA\xA6", kLangEnglish, "25°C 温度"},
        {"UTF-8 under Chinese", "25\xC2\xB0" "C \xE6\xB8\xA9\xE5\xBA\xA6", kLangChinese, "25°C 温度"},
        {"Windows-1252 under English", "25\xB0" "C \x80 \x93hot\x94", kLangEnglish, "25°C € “hot”"},
        {"GBK under Chinese", "\xCE\xC2\xB6\xC8OK", kLangChinese, "温度OK"},
        {"GBK symbol under Chinese", "25\xA1\xE3" "C", kLangChinese, "25°C"},
        {"GBK under English", "\xC1\xF7\xC1\xBF\xBC\xC6", kLangEnglish, "Á÷Á¿¼Æ"},
        {"Windows-1252 under Chinese", "25\xB0" "C", kLangChinese, "25癈"},
        {"Cyrillic under Russian", "\xC4\xE0", 1049, "Да"},
        {"a language without a row reads as English", "\xFC", 9999, "ü"},
        {"a byte Windows-1252 leaves undefined", "a\x81z", kLangEnglish, "a\uFFFDz"},
        {"a GBK lead byte cut off at the end", "OK\xCE", kLangChinese, "OK\uFFFD"},
        {"a GBK lead byte before no trail byte", "\xCE" "1\xFF", kLangChinese, "\uFFFD" "1\uFFFD"},
        {"empty", "", kLangChinese, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutsideTextToUtf8(c.bytes, c.langId), c.text) << c.what;
    }
}

TEST(OutsideText, EmbeddedZerosAndLongTextsConvertWhole) {
    std::string bytes;
    std::string text;
    for (int i = 0; i < 500; ++i) {
        // The explicit length 3 keeps the zero byte, at which a string built from the bare literal
        // would end. Over 500 rounds this makes 1500 bytes in and 2000 bytes out.
        bytes += std::string("\xCE\xC2\0", 3);
        text += std::string("温\0", 4);
    }
    EXPECT_EQ(OutsideTextToUtf8(bytes, kLangChinese), text);
}

TEST(OutsideText, FollowsTheLanguageSetLast) {
    // The calls without a language id use the one set last. This setting outlives the test, which
    // leaves English behind.
    SetOutsideTextLanguage(kLangChinese);
    EXPECT_EQ(OutsideTextToUtf8("\xCE\xC2"), "温");
    EXPECT_EQ(Utf8ToOutsideText("温", 10), "\xCE\xC2");
    SetOutsideTextLanguage(kLangEnglish);
    EXPECT_EQ(OutsideTextToUtf8("\xCE\xC2"), "ÎÂ");
    EXPECT_EQ(Utf8ToOutsideText("温", 10), "?");
}

TEST(OutsideText, IsWrittenInTheCodePageOfTheLanguage) {
    struct Case {
        const char* what;
        const char* text;
        uint16_t langId;
        size_t maxBytes;
        const char* bytes;
    };
    // The limit counts bytes written, not characters: "OK温" needs 2 + 2 bytes in GBK, so a limit
    // of 3 drops the last character whole instead of leaving half of it. A character the code page
    // lacks and a byte that starts no valid character each become one question mark.
    const Case cases[] = {
        {"GBK under Chinese", "温度OK", kLangChinese, 100, "\xCE\xC2\xB6\xC8OK"},
        {"GBK symbol under Chinese", "25°C", kLangChinese, 100, "25\xA1\xE3" "C"},
        {"Windows-1252 under English", "25°C € “hot”", kLangEnglish, 100, "25\xB0" "C \x80 \x93hot\x94"},
        {"Cyrillic under Russian", "Да", 1049, 100, "\xC4\xE0"},
        {"a character the code page lacks", "a温z", kLangEnglish, 100, "a?z"},
        {"a byte that starts no character", "a\xFFz\xE6", kLangChinese, 100, "a?z?"},
        {"a character that does not fit whole", "OK温", kLangChinese, 3, "OK"},
        {"ASCII up to the limit", "abcdef", kLangChinese, 4, "abcd"},
        {"empty", "", kLangChinese, 100, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToOutsideText(c.text, c.langId, c.maxBytes), c.bytes) << c.what;
    }
}

}  // namespace
}  // namespace velmora
