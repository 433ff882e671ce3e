#pragma once
// The languages both programs know, in their fixed order. A language's catalog
// is "<code>.mo" in the program's language folder.
#include <cstdint>
#include <span>
#include <string_view>

namespace velmora {

inline constexpr uint16_t kLangEnglish = 1033;

struct LanguageRow {
    uint16_t langId;
    std::string_view runTimeName;  // may be empty
    std::string_view code;         // the catalog's file name without ".mo"
    std::string_view posixCode;    // the code as POSIX locales spell it
    int codePage;
    std::string_view charset;
};

std::span<const LanguageRow> LanguageTable();
// The row of a POSIX locale text such as "zh_CN.UTF-8" or "de_DE@euro", or null.
const LanguageRow* FindLanguageByLocale(std::string_view locale);

}  // namespace velmora
