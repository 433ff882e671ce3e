#include "time/regional_settings.h"

#include <algorithm>

#include "common/profile_store.h"
#include "text/utf8_text.h"

namespace velmora::tool {
namespace {

constexpr const char* kSection = "intl";
constexpr std::size_t kShortDateChars = 15;
constexpr std::size_t kSuffixChars = 7;

int ReadInt(const char* name, int defaultValue) {
    return static_cast<int>(
        ReadRegDword(kToolCompany, kToolApplication, kSection, name, static_cast<uint32_t>(defaultValue)));
}

std::string ReadText(const char* name, const std::string& defaultValue, std::size_t maxChars) {
    return Utf8Prefix(ReadRegString(kToolCompany, kToolApplication, kSection, name, defaultValue), maxChars);
}

// A separator is one character; an empty one keeps the default.
std::string ReadSeparator(const char* name, const std::string& defaultValue) {
    const std::string text = ReadText(name, defaultValue, 1);
    return text.empty() ? defaultValue : text;
}

int CountLetter(const std::string& pattern, char lower) {
    const char upper = static_cast<char>(lower - 'a' + 'A');
    return static_cast<int>(std::count_if(pattern.begin(), pattern.end(), [&](char c) { return c == lower || c == upper; }));
}

}  // namespace

RegionalSettings RegionalSettings::ReadFromProfile() {
    RegionalSettings settings;
    settings.iDate = ReadInt("iDate", settings.iDate);
    settings.iTime = ReadInt("iTime", settings.iTime);
    settings.iTLZero = ReadInt("iTLZero", settings.iTLZero);
    settings.sDate = ReadSeparator("sDate", settings.sDate);
    settings.sTime = ReadSeparator("sTime", settings.sTime);
    settings.sShortDate = ReadText("sShortDate", settings.sShortDate, kShortDateChars);
    settings.s1159 = ReadText("s1159", settings.s1159, kSuffixChars);
    settings.s2359 = ReadText("s2359", settings.s2359, kSuffixChars);
    return settings;
}

CDateTimeFormat::CDateTimeFormat(RegionalSettings settings) : m_settings(std::move(settings)) {
    m_dayWidth = CountLetter(m_settings.sShortDate, 'd') == 1 ? 1 : 2;
    m_monthWidth = CountLetter(m_settings.sShortDate, 'm') == 1 ? 1 : 2;
    m_yearWidth = CountLetter(m_settings.sShortDate, 'y') == 2 ? 2 : 4;
    if (TwelveHourClock()) {
        m_timeLength += 1 + std::max(Utf8Length(m_settings.s1159), Utf8Length(m_settings.s2359));
    }
}

}  // namespace velmora::tool
