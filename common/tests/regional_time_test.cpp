// Date and time texts in the style of the regional settings, as both programs'
// event logs show them.
#include "common/regional_time.h"

#include <gtest/gtest.h>

#include "common/profile_store.h"
#include "temp_config_home.h"

namespace velmora {
namespace {

// Builds a moment with the third field held at 0, so callers give the day straight after the
// month.
LocalTimeFields At(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute, uint16_t second,
                   uint16_t milliseconds) {
    return {year, month, 0, day, hour, minute, second, milliseconds};
}

// Fields not named here keep their default member values. The dashes in the expected "2019-03-05"
// therefore come from the default separator, the same one that gives "3-5-19".
RegionalSettings Iso24() { return {.iDate = 2, .iTime = 1, .iTLZero = 1, .sShortDate = "yyyy-MM-dd"}; }

// One moment under one set of settings, with the three texts expected from it: the date, the time
// with seconds and the time without.
struct FormatCase {
    const char* name;
    RegionalSettings settings;
    LocalTimeFields when;
    std::string date;
    std::string timeWithSeconds;
    std::string time;
};

TEST(RegionalTimeText, FollowsTheRegionalSettings) {
    const RegionalSettings dayFirst{
        .iDate = 1, .iTLZero = 1, .sDate = ".", .sShortDate = "dd.MM.yyyy", .s1159 = "AM", .s2359 = "PM"};
    // 7 matches none of the date orders the other cases use (0, 1 and 2), so this reaches the
    // fallback.
    const RegionalSettings oddOrder{.iDate = 7};
    RegionalSettings runTimeOddOrder = RunTimeRegionalDefaults();
    runTimeOddOrder.iDate = 7;
    const RegionalSettings wideSeparators{
        .sDate = "/", .sTime = "h", .sShortDate = "MM/dd/yy", .s1159 = "午前", .s2359 = "午後"};
    const LocalTimeFields afternoon = At(2019, 3, 5, 15, 4, 7, 600);
    // Times round to the nearest second before they are split up: 15:04:07.600 shows as :08, and
    // 23:59:59.700 becomes 00:00:00, also in the form without seconds, while the date stays on
    // March 5. With 499 ms nothing changes. Without a leading zero the hour is padded with a
    // space, so 3 becomes " 3". Hours 0 and 12 both show as 12, with the am and pm suffix. An
    // unknown date order falls back to month, day, year with the day in two digits, as in
    // "3-05-09".
    const FormatCase cases[] = {
        {"defaults", RegionalSettings{}, afternoon, "3-5-19", " 3:04:08 pm", " 3:04 pm"},
        {"runtime defaults", RunTimeRegionalDefaults(), afternoon, "3/5/19", " 3:04:08 pm", " 3:04 pm"},
        {"year first, 24-hour", Iso24(), afternoon, "2019-03-05", "15:04:08", "15:04"},
        {"day first", dayFirst, afternoon, "05.03.2019", "03:04:08 PM", "03:04 PM"},
        {"midnight on the 12-hour clock", RegionalSettings{}, At(2019, 12, 31, 0, 0, 0, 0), "12-31-19", "12:00:00 am",
         "12:00 am"},
        {"noon", RegionalSettings{}, At(2019, 1, 1, 12, 30, 0, 0), "1-1-19", "12:30:00 pm", "12:30 pm"},
        {"rounding carries to the next day's hour", Iso24(), At(2019, 3, 5, 23, 59, 59, 700), "2019-03-05",
         "00:00:00", "00:00"},
        {"below 500 ms nothing rounds", Iso24(), At(2019, 3, 5, 23, 59, 59, 499), "2019-03-05", "23:59:59", "23:59"},
        {"rounding into the afternoon", RegionalSettings{}, At(2019, 3, 5, 11, 59, 59, 500), "3-5-19", "12:00:00 pm",
         "12:00 pm"},
        {"unknown date order", oddOrder, At(2009, 3, 5, 9, 4, 7, 0), "3-05-09", " 9:04:07 am", " 9:04 am"},
        {"unknown date order in the runtime", runTimeOddOrder, At(2009, 3, 5, 9, 4, 7, 0), "3/05/09", " 9:04:07 am",
         " 9:04 am"},
        {"separators and suffixes of more than one byte", wideSeparators, At(2019, 3, 5, 15, 4, 7, 0), "03/05/19",
         " 3h04h07 午後", " 3h04 午後"},
    };
    for (const FormatCase& c : cases) {
        const CDateTimeFormat format(c.settings);
        EXPECT_EQ(FormatRegionalDate(format, c.when), c.date) << c.name;
        EXPECT_EQ(FormatRegionalTime(format, c.when, true), c.timeWithSeconds) << c.name;
        EXPECT_EQ(FormatRegionalTime(format, c.when, false), c.time) << c.name;
    }
}

// The size must be greater than the longest text the format can give, not just than the text at
// hand. "3-5-19" has six characters, yet size 8 still gives hashes, because two-digit parts would
// need 2 + 1 + 2 + 1 + 2 = 8. Seconds add three more, so the default time with seconds fails at 11
// and fits at 12. The hashes number exactly the size, which makes size 0 an empty text.
TEST(RegionalTimeText, TooSmallASizeFillsItWithHashes) {
    const LocalTimeFields when = At(2019, 3, 5, 15, 4, 7, 600);
    const CDateTimeFormat defaults{RegionalSettings{}};  // date length 8, time length 5 + 1 + 2
    const CDateTimeFormat iso{Iso24()};                  // date length 10, time length 5
    EXPECT_EQ(FormatRegionalDate(defaults, when, 5), "#####");
    EXPECT_EQ(FormatRegionalDate(defaults, when, 8), "########");
    EXPECT_EQ(FormatRegionalDate(defaults, when, 9), "3-5-19");
    EXPECT_EQ(FormatRegionalDate(iso, when, 10), "##########");
    EXPECT_EQ(FormatRegionalDate(iso, when, 11), "2019-03-05");
    EXPECT_EQ(FormatRegionalDate(defaults, when, 0), "");
    EXPECT_EQ(FormatRegionalTime(defaults, when, true, 11), "###########");
    EXPECT_EQ(FormatRegionalTime(defaults, when, true, 12), " 3:04:08 pm");
    EXPECT_EQ(FormatRegionalTime(defaults, when, false, 8), "########");
    EXPECT_EQ(FormatRegionalTime(defaults, when, false, 9), " 3:04 pm");
    EXPECT_EQ(FormatRegionalTime(iso, when, false, 5), "#####");
    EXPECT_EQ(FormatRegionalTime(iso, when, false, 6), "15:04");
}

TEST(RegionalTimeText, PatternLettersSetTheWidths) {
    struct WidthCase {
        const char* pattern;
        int day, month, year;
    };
    // The number of letters sets the width, and upper or lower case does not matter. A letter that
    // is missing gives the wide form, so the empty pattern answers 2, 2, 4. The year is short only
    // for "yy": both "Y" and "yyy" give four digits.
    const WidthCase cases[] = {
        {"M/d/yy", 1, 1, 2}, {"dd.MM.yyyy", 2, 2, 4}, {"D-m-Y", 1, 1, 4}, {"yyy", 2, 2, 4}, {"", 2, 2, 4},
    };
    for (const WidthCase& c : cases) {
        RegionalSettings settings;
        settings.sShortDate = c.pattern;
        const CDateTimeFormat format(settings);
        EXPECT_EQ(format.DayWidth(), c.day) << c.pattern;
        EXPECT_EQ(format.MonthWidth(), c.month) << c.pattern;
        EXPECT_EQ(format.YearWidth(), c.year) << c.pattern;
    }
}

TEST(RegionalSettingsProfile, MissingKeysKeepTheDefaultsAndTextsAreCut) {
    testing::TempConfigHome home;
    const RegionalSettings defaults = ReadRegionalSettings(kToolCompany, kToolApplication);
    EXPECT_EQ(defaults.iDate, 0);
    EXPECT_EQ(defaults.sShortDate, "M/d/yy");
    EXPECT_EQ(defaults.s2359, "pm");
    // The third argument supplies what the profile lacks, so the run time's own "/" shows here and
    // not the tool's separator.
    EXPECT_EQ(ReadRegionalSettings(kRunTimeCompany, kRunTimeApplication, RunTimeRegionalDefaults()).sDate, "/");

    WriteRegDword(kToolCompany, kToolApplication, "intl", "iDate", 1);
    WriteRegDword(kToolCompany, kToolApplication, "intl", "iTime", 1);
    // Texts too long are cut, not refused: this one to 1 character, the date pattern to 15 and the
    // morning suffix to 7. The empty time separator counts as missing and leaves the default
    // colon.
    WriteRegString(kToolCompany, kToolApplication, "intl", "sDate", "./");
    WriteRegString(kToolCompany, kToolApplication, "intl", "sTime", "");
    WriteRegString(kToolCompany, kToolApplication, "intl", "sShortDate", "dd/MM/yyyy and some more text");
    WriteRegString(kToolCompany, kToolApplication, "intl", "s1159", "morning!!");
    const RegionalSettings read = ReadRegionalSettings(kToolCompany, kToolApplication);
    EXPECT_EQ(read.iDate, 1);
    EXPECT_EQ(read.iTime, 1);
    EXPECT_EQ(read.sDate, ".");
    EXPECT_EQ(read.sTime, ":");
    EXPECT_EQ(read.sShortDate, "dd/MM/yyyy and ");
    EXPECT_EQ(read.s1159, "morning");
    // The dots come from sDate although the pattern holds slashes, since the pattern only sets the
    // widths. The "d" of the leftover "and" does not disturb the day's width of 2.
    EXPECT_EQ(FormatRegionalDate(CDateTimeFormat(read), At(2019, 3, 5, 15, 4, 7, 0)), "05.03.2019");

    // Each program reads its own profile.
    EXPECT_EQ(ReadRegionalSettings(kRunTimeCompany, kRunTimeApplication, RunTimeRegionalDefaults()).iDate, 0);
}

}  // namespace
}  // namespace velmora
