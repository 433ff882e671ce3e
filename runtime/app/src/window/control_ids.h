#pragma once
// Control ids of the runtime's window, as tests find them.
namespace velmora {

enum RunTimeControlId : int {
    IDC_TAB = 1002,
    IDD_PROJECT = 103,
    IDD_LOG = 106,
    // project page
    IDC_BUILD_TEXT = 1000,
    IDC_BROWSE = 1001,
    IDC_LANGUAGE = 1002,
    IDC_PROJECT_PATH = 1003,
    IDC_OPEN_WEB = 1004,
    IDC_LANGUAGE_LABEL = 1088,
    IDC_PROJECT_LABEL = 17002,
    // log page
    IDC_LOG_LIST = 1001,
    // tray menu
    ID_APP_EXIT = 57665,
};

}  // namespace velmora
