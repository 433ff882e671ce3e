#pragma once
// A program's language: its built-in English texts by string id, and the catalog
// of the selected language ("<code>.mo" in the program's language folder) that
// translates them. Any thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct StringEntry {
    int id;
    std::string_view text;
};

// The user's locale name from LC_ALL, LC_MESSAGES or LANG (the first that is set).
std::string UserLocaleName();

class CLanguageResources {
public:
    using LocaleSource = std::string (*)();

    explicit CLanguageResources(std::span<const StringEntry> builtIn, LocaleSource locale = &UserLocaleName);
    ~CLanguageResources();
    CLanguageResources(const CLanguageResources&) = delete;
    CLanguageResources& operator=(const CLanguageResources&) = delete;

    // Set once at start-up, before the first selection (which scans it).
    void SetLanguageFolder(std::filesystem::path folder);
    // Loads the language; for 0, or when it cannot be loaded, the user's locale,
    // else English. Answers the language selected, which also becomes the one
    // that reads outside text (common/outside_text.h).
    uint16_t SelectLanguage(uint16_t langId);
    uint16_t GetLanguage() const;
    // The languages whose catalogs were found (English always), in table order.
    std::vector<uint16_t> ListLanguages() const;
    // The text of a string id in the selected language, else in English; at most
    // 259 characters; empty for an unknown id.
    std::string LoadResString(int id) const;
    // An English text of the program's windows (label, caption, list row) in
    // the selected language; the text itself when the catalog lacks it.
    std::string Translate(std::string_view english) const;
    // Makes the selected catalog the toolkit's too, so its own texts (the
    // stock buttons OK, Cancel, Yes...) follow the language. UI thread.
    void ShareWithToolkit() const;

private:
    class CCatalog;
    struct Present {
        uint16_t langId;
        std::filesystem::path file;  // empty for English
    };

    std::string TranslateLocked(std::string_view english) const;

    void ScanFolder();
    bool Load(uint16_t langId);
    // Loads the language; for 0, or when it cannot be loaded, the user's
    // locale, else English. Answers the language loaded.
    uint16_t LoadFirstOf(uint16_t langId);

    const std::span<const StringEntry> m_builtIn;
    const LocaleSource m_locale;
    mutable std::mutex m_lock;
    std::filesystem::path m_folder;
    bool m_scanned = false;
    std::vector<Present> m_present;
    uint16_t m_selected = 0;
    std::unique_ptr<CCatalog> m_catalog;
};

// The language's own name for a table language ("中文(中国)"), in English when it has none.
std::string LanguageDisplayName(uint16_t langId);

}  // namespace velmora
