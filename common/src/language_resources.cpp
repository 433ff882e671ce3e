/*
 * Picks one message catalog from a folder of .mo files and answers text look-ups from it, falling
 * back to the English source text. SelectLanguage scans the folder at its first call, then tries
 * the asked language, the locale's language and English in turn; later look-ups, by id or by text,
 * use the catalog this left behind. One mutex guards the folder, the files found, the choice and
 * the catalog, and the helpers that scan and load run with it already held.
 */
#include "common/language_resources.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "common/language_table.h"
#include "common/outside_text.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxResStringChars = 259;
constexpr const char* kDomain = "velmora";

const LanguageRow* FindRow(uint16_t langId) {
    for (const LanguageRow& row : LanguageTable()) {
        if (row.langId == langId) return &row;
    }
    return nullptr;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// At most `limit` UTF-8 characters.
std::string Truncated(std::string text, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls
        // before a lead byte and splits no character. With a limit of 2, "aéb" (4 bytes) is cut at
        // index 3 and gives "aé".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (characters++ == limit) {
            text.resize(i);
            break;
        }
    }
    return text;
}

// Hands wxTranslations the one file the folder scan found for the language.
class CSingleFileLoader : public wxTranslationsLoader {
public:
    CSingleFileLoader(std::filesystem::path file, wxString lang) : m_file(std::move(file)), m_lang(std::move(lang)) {}

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override {
        // Other language codes get no catalog, since the file belongs to this one alone.
        if (lang != m_lang) return nullptr;
        return wxMsgCatalog::CreateFromFile(wxString::FromUTF8(m_file.string()), domain);
    }
    wxArrayString GetAvailableTranslations(const wxString&) const override {
        wxArrayString languages;
        languages.Add(m_lang);
        return languages;
    }

private:
    const std::filesystem::path m_file;
    const wxString m_lang;
};

// Translations holding the one catalog file; false when it is not a readable catalog.
bool LoadCatalogFile(wxTranslations& translations, const std::filesystem::path& file, std::string_view posixCode) {
    const wxString lang = wxString::FromUTF8(posixCode.data(), posixCode.size());
    // The translations object takes ownership of the loader and deletes it.
    translations.SetLoader(new CSingleFileLoader(file, lang));
    translations.SetLanguage(lang);
    wxLogNull quiet;  // a damaged file is a failed load, not a message
    return translations.AddCatalog(kDomain) && translations.IsLoaded(kDomain);
}

}  // namespace

class CLanguageResources::CCatalog {
public:
    // Null when the file is not a readable catalog.
    static std::unique_ptr<CCatalog> Open(const std::filesystem::path& file, std::string_view posixCode) {
        // Plain new, because make_unique cannot reach the private constructor.
        auto catalog = std::unique_ptr<CCatalog>(new CCatalog(file, posixCode));
        if (!LoadCatalogFile(catalog->m_translations, file, posixCode)) return nullptr;
        return catalog;
    }

    // Null when the catalog has no translation. The string belongs to the catalog, so it must be
    // copied before the catalog is replaced.
    const wxString* Translate(std::string_view english) const {
        return m_translations.GetTranslatedString(wxString::FromUTF8(english.data(), english.size()), kDomain);
    }

    // A second instance of the catalog, for the toolkit.
    wxTranslations* Copy() const {
        // The file is loaded a second time because the toolkit takes ownership of what it is
        // given, while this object keeps its own instance. The caller owns the result, which is
        // null when the file no longer loads.
        auto translations = std::make_unique<wxTranslations>();
        return LoadCatalogFile(*translations, m_file, m_posixCode) ? translations.release() : nullptr;
    }

private:
    CCatalog(std::filesystem::path file, std::string_view posixCode) : m_file(std::move(file)), m_posixCode(posixCode) {}
    const std::filesystem::path m_file;
    const std::string m_posixCode;
    wxTranslations m_translations;
};

std::string UserLocaleName() {
    // The first variable that is set and not empty wins, in the order POSIX gives for message
    // texts.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

CLanguageResources::CLanguageResources(std::span<const StringEntry> builtIn, LocaleSource locale)
    : m_builtIn(builtIn), m_locale(locale) {}

CLanguageResources::~CLanguageResources() = default;

// To be called before the first SelectLanguage: the folder is scanned once, and one set afterwards
// is not searched.
void CLanguageResources::SetLanguageFolder(std::filesystem::path folder) {
    std::lock_guard guard(m_lock);
    m_folder = std::move(folder);
}

// Returns the language really in use, which differs from langId when that one has no readable
// catalog.
uint16_t CLanguageResources::SelectLanguage(uint16_t langId) {
    std::lock_guard guard(m_lock);
    if (!m_scanned) ScanFolder();
    m_selected = LoadFirstOf(langId);
    // Outside 8-bit text is read in the code page of the program's language.
    SetOutsideTextLanguage(m_selected);
    return m_selected;
}

// An id of 0 goes straight to the locale's language. Asked for 1031 without a German file, under
// the locale fr_FR.UTF-8, it gives 1036 if the French catalog loads and English otherwise.
uint16_t CLanguageResources::LoadFirstOf(uint16_t langId) {
    if (langId != 0 && Load(langId)) return langId;
    const LanguageRow* local = FindLanguageByLocale(m_locale());
    if (local && Load(local->langId)) return local->langId;
    // English needs no file and cannot fail, so the chain always ends in a usable choice.
    Load(kLangEnglish);
    return kLangEnglish;
}

uint16_t CLanguageResources::GetLanguage() const {
    std::lock_guard guard(m_lock);
    return m_selected;
}

std::vector<uint16_t> CLanguageResources::ListLanguages() const {
    std::lock_guard guard(m_lock);
    std::vector<uint16_t> languages;
    for (const LanguageRow& row : LanguageTable()) {
        // English is listed without a file because the source texts are English. The result
        // follows the order of the table.
        const bool present = row.langId == kLangEnglish ||
                             std::any_of(m_present.begin(), m_present.end(),
                                         [&](const Present& p) { return p.langId == row.langId; });
        if (present) languages.push_back(row.langId);
    }
    return languages;
}

std::string CLanguageResources::LoadResString(int id) const {
    const auto entry = std::find_if(m_builtIn.begin(), m_builtIn.end(), [id](const StringEntry& e) { return e.id == id; });
    // An id without a built-in text gives the empty text.
    if (entry == m_builtIn.end()) return {};
    std::lock_guard guard(m_lock);
    return Truncated(TranslateLocked(entry->text), kMaxResStringChars);
}

std::string CLanguageResources::Translate(std::string_view english) const {
    std::lock_guard guard(m_lock);
    return TranslateLocked(english);
}

// Expects m_lock to be held, which keeps the catalog in place until its string is copied.
std::string CLanguageResources::TranslateLocked(std::string_view english) const {
    const wxString* translated = m_catalog ? m_catalog->Translate(english) : nullptr;
    return translated ? std::string(translated->utf8_str()) : std::string(english);
}

void CLanguageResources::ShareWithToolkit() const {
    std::lock_guard guard(m_lock);
    // Set deletes the toolkit's former translations and owns the new ones; null, as under English,
    // leaves it without any. The copy does not follow a later SelectLanguage, so this has to be
    // called again after one.
    wxTranslations::Set(m_catalog ? m_catalog->Copy() : nullptr);
}

void CLanguageResources::ScanFolder() {
    m_scanned = true;
    m_present.clear();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& file = it->path();
        if (it->is_directory(ec) || !SameName(file.extension().string(), ".mo")) continue;
        const std::string stem = file.stem().string();
        for (const LanguageRow& row : LanguageTable()) {
            // A file may be named by either code: cz_CZ.mo and cs_CZ.mo both stand for 1029.
            if (!SameName(stem, row.code) && !SameName(stem, row.posixCode)) continue;
            const bool known = std::any_of(m_present.begin(), m_present.end(),
                                           [&](const Present& p) { return p.langId == row.langId; });
            // The first file found for a language is kept. English files are passed over, as Load
            // never reads one.
            if (!known && row.langId != kLangEnglish) m_present.push_back({row.langId, file});
            break;
        }
    }
}

bool CLanguageResources::Load(uint16_t langId) {
    if (langId == kLangEnglish) {
        m_catalog.reset();
        return true;
    }
    const auto present = std::find_if(m_present.begin(), m_present.end(),
                                      [langId](const Present& p) { return p.langId == langId; });
    if (present == m_present.end()) return false;
    // FindRow cannot give null here, since m_present holds only ids taken from the table.
    auto catalog = CCatalog::Open(present->file, FindRow(langId)->posixCode);
    if (!catalog) return false;
    // Replaced only once the new catalog has opened, so a failed load leaves the old one
    // untouched.
    m_catalog = std::move(catalog);
    return true;
}

// Prefers the language's name in itself, then its English name, then the table's code when
// wxWidgets does not know the locale; empty for an id outside the table.
std::string LanguageDisplayName(uint16_t langId) {
    const LanguageRow* row = FindRow(langId);
    if (!row) return {};
    const wxLanguageInfo* info =
        wxLocale::FindLanguageInfo(wxString::FromUTF8(row->posixCode.data(), row->posixCode.size()));
    if (!info) return std::string(row->code);
    return std::string((info->DescriptionNative.empty() ? info->Description : info->DescriptionNative).utf8_str());
}

}  // namespace velmora
