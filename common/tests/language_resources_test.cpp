// Language catalogs: the folder scan, selection with its fallbacks, and text lookup.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/translation.h>

#include <filesystem>
#include <fstream>

#include "common/language_resources.h"
#include "common/language_table.h"
#include "common/outside_text.h"

namespace velmora {
namespace {

// Runs the language resources against catalogs in a temporary folder, with a replaceable locale in
// place of the system's. Each test puts catalog files into the folder, selects a language and then
// looks at the language chosen and the texts returned. The files have to be there before the first
// selection, because the folder is scanned only once per object.
enum : int { kLog = 1, kDate = 2, kLong = 3 };

// 300 characters of two bytes each, so the text is longer than the limit of 259 and shows whether
// the cut counts bytes or characters.
const std::string kLongText = [] {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "é";
    return text;
}();

const StringEntry kTable[] = {{kLog, "Log"}, {kDate, "Date"}, {kLong, kLongText}};

// Read through TestLocale at the time of a selection, so a test can change the locale between two
// calls.
const char* g_locale = "C";
std::string TestLocale() { return g_locale; }

class LanguageResources : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-lang-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string.
        // Each test gets a folder of its own.
        folder = ::mkdtemp(pattern.data());
        g_locale = "C";
        language.SetLanguageFolder(folder);
    }
    void TearDown() override {
        // The error_code overload does not throw, so a failed cleanup does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // The test catalog (only "Log" translated) under the given file name.
    void AddCatalog(const std::string& fileName) {
        // The content is the same Chinese catalog under any name, so the tests tell languages
        // apart by their ids and not by their texts.
        std::filesystem::copy_file(std::filesystem::path(TEST_CATALOG_DIR) / "zh_CN.mo", folder / fileName);
    }

    std::filesystem::path folder;
    CLanguageResources language{kTable, &TestLocale};
};

TEST_F(LanguageResources, FileNamesAreMatchedIgnoringCaseAndByPosixCode) {
    AddCatalog("ZH_cn.mo");
    AddCatalog("cs_CZ.mo");  // the table's cz_CZ
    AddCatalog("xx_YY.mo");
    AddCatalog("de_DE.txt");
    // A directory with a fitting name is not a catalog. The list below also leaves out the unknown
    // code xx_YY and the .txt file.
    std::filesystem::create_directory(folder / "fr_FR.mo");
    EXPECT_EQ(language.SelectLanguage(2052), 2052);
    EXPECT_EQ(language.ListLanguages(), (std::vector<uint16_t>{1029, kLangEnglish, 2052}));
    EXPECT_EQ(language.LoadResString(kLog), "日志");
    EXPECT_EQ(language.LoadResString(kDate), "Date");  // not in the catalog: the built-in text
    EXPECT_EQ(language.LoadResString(99), "");
}

TEST_F(LanguageResources, SelectionFallsBackToTheLocaleThenEnglish) {
    AddCatalog("de_DE.mo");
    g_locale = "de_DE.UTF-8";
    EXPECT_EQ(language.SelectLanguage(2052), 1031);  // stored Chinese, no catalog: the locale's language
    EXPECT_EQ(language.GetLanguage(), 1031);
    // With 0 for the stored language the locale decides directly.
    EXPECT_EQ(language.SelectLanguage(0), 1031);
    // There is no Japanese catalog either, so both steps fail and English remains. The unknown id
    // 9999 ends the same way.
    g_locale = "ja_JP.UTF-8";
    EXPECT_EQ(language.SelectLanguage(2052), kLangEnglish);
    EXPECT_EQ(language.SelectLanguage(9999), kLangEnglish);
    EXPECT_EQ(language.LoadResString(kLog), "Log");
}

TEST_F(LanguageResources, TheSelectedLanguageReadsOutsideText) {
    AddCatalog("zh_CN.mo");
    EXPECT_EQ(language.SelectLanguage(2052), 2052);
    EXPECT_EQ(OutsideTextLanguage(), 2052);
    // The outside text language has to follow the language really selected, not the one asked for.
    EXPECT_EQ(language.SelectLanguage(1031), kLangEnglish) << "no German catalog";
    EXPECT_EQ(OutsideTextLanguage(), kLangEnglish);
}

TEST_F(LanguageResources, EnglishReleasesTheCatalog) {
    AddCatalog("zh_CN.mo");
    ASSERT_EQ(language.SelectLanguage(2052), 2052);
    ASSERT_EQ(language.LoadResString(kLog), "日志");
    // The lookup before this makes sure that the catalog was in use, so the English text
    // afterwards shows that it was let go.
    EXPECT_EQ(language.SelectLanguage(kLangEnglish), kLangEnglish);
    EXPECT_EQ(language.LoadResString(kLog), "Log");
}

TEST_F(LanguageResources, WindowTextsAndTheToolkitsOwnFollowTheLanguage) {
    AddCatalog("zh_CN.mo");
    ASSERT_EQ(language.SelectLanguage(2052), 2052);
    EXPECT_EQ(language.Translate("Log"), "日志");
    EXPECT_EQ(language.Translate("Date"), "Date");  // not in the catalog: the English text
    language.ShareWithToolkit();
    EXPECT_EQ(wxGetTranslation("&OK").utf8_string(), "确定(&O)");  // a stock button's text
    language.SelectLanguage(kLangEnglish);
    // The toolkit's own texts are handed over again after the change of language, which brings the
    // stock button back to English.
    language.ShareWithToolkit();
    EXPECT_EQ(language.Translate("Log"), "Log");
    EXPECT_EQ(wxGetTranslation("&OK").utf8_string(), "&OK");
}

TEST_F(LanguageResources, ADamagedCatalogIsAFailedLoad) {
    std::ofstream(folder / "zh_CN.mo") << "not a catalog";
    EXPECT_EQ(language.SelectLanguage(2052), kLangEnglish);
    // The listing goes by file name, so the damaged catalog is still offered although loading it
    // fails.
    EXPECT_EQ(language.ListLanguages(), (std::vector<uint16_t>{kLangEnglish, 2052}));
}

TEST_F(LanguageResources, MissingFolderOffersOnlyEnglish) {
    language.SetLanguageFolder(folder / "missing");
    EXPECT_EQ(language.SelectLanguage(2052), kLangEnglish);
    EXPECT_EQ(language.ListLanguages(), std::vector<uint16_t>{kLangEnglish});
}

TEST_F(LanguageResources, TheFolderIsScannedOnce) {
    // This first selection triggers the scan while the folder is still empty.
    language.SelectLanguage(0);
    AddCatalog("zh_CN.mo");  // added while running: offered after a restart
    EXPECT_EQ(language.SelectLanguage(2052), kLangEnglish);
    EXPECT_EQ(language.ListLanguages(), std::vector<uint16_t>{kLangEnglish});
}

TEST_F(LanguageResources, TextsAreCutAt259Characters) {
    const std::string text = language.LoadResString(kLong);
    EXPECT_EQ(text.size(), 259u * 2);  // "é" is two bytes; no character is cut in half
}

TEST(LanguageTable, LocaleNamesFindTheirRows) {
    EXPECT_EQ(LanguageTable().size(), 39u);
    struct Case {
        const char* locale;
        uint16_t langId;
    };
    // Codeset and modifier after the dot or @ are ignored. Czech is found under the POSIX name
    // cs_CZ only, and 0 stands for no row.
    const Case cases[] = {{"zh_CN.UTF-8", 2052}, {"de_DE@euro", 1031}, {"cs_CZ", 1029}, {"ja_JP.eucJP", 1041},
                          {"en_US", kLangEnglish}, {"uk_UA.UTF-8", 1058}, {"C", 0}, {"", 0}, {"cz_CZ", 0}};
    for (const Case& c : cases) {
        const LanguageRow* row = FindLanguageByLocale(c.locale);
        EXPECT_EQ(row ? row->langId : 0, c.langId) << c.locale;
    }
    EXPECT_EQ(LanguageDisplayName(2052), "中文(中国)");
}

}  // namespace
}  // namespace velmora
