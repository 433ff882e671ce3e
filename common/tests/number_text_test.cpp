/*
 * Checks strict parsing, which takes a number only if the whole text is one, and lenient reading,
 * which takes the number at the front and gives zero when there is none. A last test repeats
 * formatting and parsing while CommaLocale holds the process in a decimal-comma locale, where the
 * texts must still use a point.
 */
#include "common/number_text.h"

#include <clocale>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Switches the process to a decimal-comma locale (the install script makes de_DE.UTF-8).
class CommaLocale {
public:
    CommaLocale() { m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; }
    // Sets plain "C", not whatever was active before. As a destructor it also runs when an ASSERT
    // leaves the test early.
    ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
    bool HasDecimalComma() const { return m_active && std::localeconv()->decimal_point[0] == ','; }

private:
    bool m_active = false;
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
    // Twenty nines exceed even an unsigned 64-bit integer, so overflow must give no value.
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
    // Stops here if the locale is absent, since the checks below would then prove nothing.
    ASSERT_TRUE(locale.HasDecimalComma()) << "de_DE.UTF-8 is missing; run scripts/install-deps.sh test";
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
