/*
 * Holds the constant table that ties each language id to its names, locale code and code page, and
 * finds a row by locale name. The rows live as long as the program, so spans and row pointers
 * handed out stay valid. Their order counts, because a search returns the first match.
 */
#include "common/language_table.h"

#include <array>
#include <strings.h>

namespace velmora {
namespace {

// Codes that are not POSIX locale names map to the locale they stand for.
constexpr std::array<LanguageRow, 39> kRows{{
    {14337, "", "ar_AE", "ar_AE", 1256, "windows-1256"},
    {1069, "", "ba_BA", "eu_ES", 1252, "windows-1252"},
    {1026, "hun", "bg_BG", "bg_BG", 1251, "windows-1251"},
    {1027, "", "ca_ES", "ca_ES", 1252, "windows-1252"},
    {1029, "czech", "cz_CZ", "cs_CZ", 1250, "windows-1250"},
    {1030, "danish", "da_DK", "da_DK", 1252, "windows-1252"},
    {1031, "german", "de_DE", "de_DE", 1252, "windows-1252"},
    {1032, "greek", "el_GR", "el_GR", 1253, "windows-1253"},
    {kLangEnglish, "english", "en_US", "en_US", 1252, "windows-1252"},
    {1034, "spanish", "es_ES_T", "es_ES", 1252, "windows-1252"},
    {2305, "spanish", "es_AS", "es", 1252, "windows-1252"},
    {1061, "", "et_EE", "et_EE", 1257, "windows-1257"},
    {1035, "finnish", "fi_FI", "fi_FI", 1252, "windows-1252"},
    {1036, "french", "fr_FR", "fr_FR", 1252, "windows-1252"},
    {1150, "french", "fr_BR", "br_FR", 1252, "windows-1252"},
    {1037, "", "he_IL", "he_IL", 1255, "windows-1255"},
    {1038, "hungarian", "hu_HU", "hu_HU", 1250, "windows-1250"},
    {1040, "italian", "it_IT", "it_IT", 1252, "windows-1252"},
    {1041, "japanese", "jp_JP", "ja_JP", 932, "shift_jis"},
    {1042, "korean", "ko_KR", "ko_KR", 949, "euc-kr"},
    {1063, "", "lt_LT", "lt_LT", 1257, "windows-1257"},
    {1062, "", "lv_LV", "lv_LV", 1257, "windows-1257"},
    {1082, "mt", "mt_MT", "mt_MT", 1254, "windows-1254"},
    {1044, "nor", "nb_NO", "nb_NO", 1252, "windows-1252"},
    {2068, "non", "nn_NO", "nn_NO", 1252, "windows-1252"},
    {1043, "dutch", "nl_NL", "nl_NL", 1252, "windows-1252"},
    {1045, "polish", "pl_PL", "pl_PL", 1250, "windows-1250"},
    {1046, "ptb", "pt_BR", "pt_BR", 1252, "windows-1252"},
    {2070, "ptg", "pt_PT", "pt_PT", 1252, "windows-1252"},
    {1048, "", "ro_RO", "ro_RO", 1250, "windows-1250"},
    {1049, "russian", "ru_RU", "ru_RU", 1251, "windows-1251"},
    {1060, "slovak", "sl_SI", "sl_SI", 1250, "windows-1250"},
    {1052, "", "sq_AL", "sq_AL", 1252, "windows-1252"},
    {1053, "swedish", "sv_SE", "sv_SE", 1252, "windows-1252"},
    {1055, "turkish", "tr_TR", "tr_TR", 1254, "windows-1254"},
    {1058, "", "ua_UA", "uk_UA", 1251, "windows-1251"},
    {2052, "chs", "zh_CN", "zh_CN", 936, "gb2312"},
    {1028, "cht", "zh_TW", "zh_TW", 950, "big5"},
    {1066, "", "vi_VN", "vi_VN", 1258, "windows-1258"},
}};

}  // namespace

// A view of the rows themselves, not a copy.
std::span<const LanguageRow> LanguageTable() { return kRows; }

// Compares the full name without regard to case: "de_DE.UTF-8" and "DE_de" both give 1031, while
// "de", "de_AT" and "C" match no row and give null.
const LanguageRow* FindLanguageByLocale(std::string_view locale) {
    // Cuts off encoding and modifier, so "ca_ES@euro" becomes "ca_ES"; when neither is there,
    // find_first_of gives npos and substr keeps the whole name.
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    // An unset locale ends here, as does a text such as ".UTF-8" that is nothing but an encoding.
    if (name.empty()) return nullptr;
    for (const LanguageRow& row : kRows) {
        // The sizes must agree because strncasecmp looks at name.size() characters only: "es"
        // would otherwise match the earlier row "es_ES" instead of its own.
        if (row.posixCode.size() == name.size() &&
            strncasecmp(row.posixCode.data(), name.data(), name.size()) == 0) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace velmora
