/*
 * Keeps one language object for the whole process, with the English texts built in. Selecting a
 * language, at start-up or by the user, also shares it with the toolkit; windows fetch their texts
 * again afterwards to show the change.
 */
#include "run_time_strings.h"

#include <array>

#include "common/profile_store.h"

namespace velmora {
namespace {

constexpr std::array<StringEntry, 11> kEnglish{{
    {IDS_OPEN_WEB, "Open Web..."},
    {IDS_EVENT, "Event"},
    {IDS_QUIT_QUESTION, "Are you sure to quit VelmoraRunTime？"},
    {IDS_SETTING_TAB, "Settting"},
    {IDS_LOG_TAB, "Log"},
    {IDS_APP_TITLE, "VelmoraRunTime"},
    {IDS_LANGUAGE_LABEL, "Language:"},
    {IDS_PROJECT_LABEL, "Project:"},
    {IDS_DATE, "Date"},
    {IDS_TIME, "Time"},
    {IDS_QUIT, "Quit"},
}};

}  // namespace

CLanguageResources& RunTimeLanguage() {
    // Built at the first call; later calls get the same object.
    static CLanguageResources language(kEnglish);
    return language;
}

void SelectStoredLanguage(const std::filesystem::path& folder) {
    RunTimeLanguage().SetLanguageFolder(folder);
    RunTimeLanguage().SelectLanguage(
        static_cast<uint16_t>(ReadRegDword(kToolCompany, kToolApplication, "Setting", "Language", 0)));
    RunTimeLanguage().ShareWithToolkit();
}

uint16_t SelectAndStoreLanguage(uint16_t langId) {
    const uint16_t selected = RunTimeLanguage().SelectLanguage(langId);
    RunTimeLanguage().ShareWithToolkit();
    // The id asked for is stored, while the caller gets the id that SelectLanguage answered.
    WriteRegDword(kToolCompany, kToolApplication, "Setting", "Language", langId);
    return selected;
}

std::string LoadResString(int id) { return RunTimeLanguage().LoadResString(id); }

}  // namespace velmora
