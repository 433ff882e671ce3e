#include "common/number_text.h"

#include <clocale>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Switches to a decimal-comma locale when the machine has one.
class CommaLocale {
public:
    CommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"}) {
            if (std::setlocale(LC_ALL, name)) break;
        }
    }
    ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
};

TEST(NumberText, ParsesWholeTextsOnly) {
    struct Case { const char* text; std::optional<double> value; } cases[] = {
        {"1.5", 1.5}, {" -2.25 ", -2.25}, {"+3", 3.0}, {"1e3", 1000.0},
        {"1,5", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"2x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDouble(c.text), c.value) << c.text;
    EXPECT_EQ(ParseInteger("42"), 42);
    EXPECT_EQ(ParseInteger("-7"), -7);
    EXPECT_FALSE(ParseInteger("4.2"));
    EXPECT_FALSE(ParseInteger("99999999999999999999"));
}

TEST(NumberText, LeadingNumberReadsLikeAtof) {
    EXPECT_DOUBLE_EQ(TextToDouble("12.5kg"), 12.5);
    EXPECT_DOUBLE_EQ(TextToDouble(""), 0.0);
    EXPECT_DOUBLE_EQ(TextToDouble("x1"), 0.0);
    EXPECT_EQ(TextToInteger(" 17 "), 17);
    EXPECT_EQ(TextToInteger(""), 0);
    EXPECT_EQ(TextToInteger("-3abc"), -3);
}

TEST(NumberText, SameTextsUnderADecimalCommaLocale) {
    CommaLocale locale;
    EXPECT_EQ(FormatFixed(3.14159, 2), "3.14");
    EXPECT_EQ(FormatFixed(-0.5, 3), "-0.500");
    EXPECT_EQ(FormatGeneral(1234567.0), "1.23457e+06");
    EXPECT_EQ(FormatGeneral(0.1), "0.1");
    EXPECT_EQ(FormatShortest(0.1), "0.1");
    EXPECT_EQ(ParseDouble("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(TextToDouble("2.5"), 2.5);
}

}  // namespace
}  // namespace velmora
