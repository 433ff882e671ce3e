#pragma once
// The runtime's user-interface texts by string id, and its process-wide language.
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/language_resources.h"

namespace velmora {

enum RunTimeStringId : int {
    IDS_OPEN_WEB = 108,
    IDS_EVENT = 10005,
    IDS_QUIT_QUESTION = 10008,
    IDS_SETTING_TAB = 10010,
    IDS_LOG_TAB = 10012,
    IDS_APP_TITLE = 10013,
    IDS_LANGUAGE_LABEL = 10016,
    IDS_PROJECT_LABEL = 10017,
    IDS_DATE = 10024,
    IDS_TIME = 10025,
    IDS_QUIT = 57665,
};

CLanguageResources& RunTimeLanguage();
// Start-up: the language folder, and the language stored in the tool's profile
// (Setting/Language, 0 when absent) selected.
void SelectStoredLanguage(const std::filesystem::path& folder);
// Selects a language chosen by the user and stores it in the tool's profile.
uint16_t SelectAndStoreLanguage(uint16_t langId);
// The text of a string id in the runtime's language.
std::string LoadResString(int id);

}  // namespace velmora
