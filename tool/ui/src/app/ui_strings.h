/*
 * Gives callers ids in place of literal texts, so that the wording is chosen at the moment of the
 * call from the language then selected. The numbers are grouped by area of the program, and the
 * functions below turn an id into UTF-8, a wxString or a filled-in message. A stored language has
 * to be selected at start-up before the first texts are fetched for display.
 */
#pragma once
// The tool's user-interface texts by string id, and its process-wide language.
#include <cstdint>
#include <filesystem>
#include <string>

#include <wx/string.h>

#include "common/language_resources.h"

namespace velmora::tool {

// The groups start at fixed numbers and leave gaps for growth. C++ accepts two enumerators with
// the same value without complaint, so a group that grows into the next would make two ids name
// one text. Check the next fixed number before adding an id.
enum UiStringId : int {
    IDS_READY = 100,
    IDS_MONITOR_MODE = 101,
    IDS_LOCAL_PC = 102,
    IDS_REMOTE_GATEWAY = 103,
    IDS_TOTAL_ITEMS = 104,
    IDS_VALID_ITEMS = 105,
    IDS_INFO_PANE = 106,
    IDS_DATE = 110,
    IDS_TIME = 111,
    IDS_EVENT = 112,
    IDS_NODE = 113,
    IDS_SAVE_LOG_TITLE = 123,
    IDS_WEB_PORT_LOG = 124,
    IDS_NO_DISPLAY = 125,
    IDS_COM_OCCUPIED = 130,
    IDS_PORT_OCCUPIED = 131,
    IDS_INTERVAL_RANGE = 132,
    IDS_INPUT_VALUE = 133,
    IDS_INTERVAL_NOT_NUMBER = 134,
    IDS_PORT_NOT_NUMBER = 135,
    // menus
    IDS_MENU_FILE = 200,
    // Counts on from 200, so this is 201 and IDS_MENU_ABOUT is 225. A new id put in the middle
    // shifts all that follow in the run; adding at the end keeps the existing numbers.
    IDS_MENU_NEW,
    IDS_MENU_OPEN,
    IDS_MENU_SAVE,
    IDS_MENU_SAVE_AS,
    IDS_MENU_EXIT,
    IDS_MENU_EDIT,
    IDS_MENU_COPY,
    IDS_MENU_VIEW,
    IDS_MENU_CLEAR_MESSAGES,
    IDS_MENU_LOG_ERRORS_ONLY,
    IDS_MENU_SAVE_LOG,
    IDS_MENU_SETTING,
    IDS_MENU_MODBUS_TCP,
    IDS_MENU_MODBUS_RTU1,
    IDS_MENU_MODBUS_RTU2,
    IDS_MENU_MODBUS_RTU3,
    IDS_MENU_LANGUAGE,
    IDS_MENU_MONITOR,
    IDS_MENU_LOCAL_PC,
    IDS_MENU_REMOTE_GATEWAY,
    IDS_MENU_HELP,
    IDS_MENU_HELP_CONTENTS,
    IDS_MENU_RELEASE_NOTE,
    IDS_MENU_COMM_MANUAL,
    IDS_MENU_ABOUT,

    // main frame and project files (300-399)
    IDS_MENU_RECENT_FILE = 300,
    IDS_MENU_SHOW_HEX,
    IDS_MENU_SHOW_ASCII,
    IDS_MENU_BAD_VALUE_UNCHANGED,
    IDS_MENU_BAD_VALUE_RESET,
    IDS_MENU_BIG_ENDIAN,
    IDS_MENU_LITTLE_ENDIAN,
    IDS_MENU_FLOAT_TO_LONG,
    IDS_MENU_PROJECT,
    IDS_MENU_NEW_DRIVER,
    IDS_MENU_NEW_CHANNEL,
    IDS_MENU_NEW_DEVICE,
    IDS_MENU_NEW_GROUP,
    IDS_MENU_PROPERTIES,
    IDS_MENU_DELETE,
    IDS_MENU_CUT,
    IDS_MENU_PASTE,
    IDS_MENU_CHANNEL_EXPORT,
    IDS_EXPORT_FAILED,
    IDS_DRIVER_EXISTS,

    // project tree and node dialogs, tag and variable dialogs (400-599)
    IDS_INPUT_DRIVER_NAME = 400,
    IDS_INPUT_CHANNEL_NAME = 401,
    IDS_INPUT_DEVICE_NAME = 402,
    IDS_INPUT_GROUP_NAME = 403,
    IDS_NAME_HAS_DOTS = 404,
    IDS_INPUT_IP = 405,
    IDS_RTU_SLAVE = 406,
    IDS_NAME_EXISTS = 407,
    IDS_DRIVER_TYPE_EXISTS = 408,
    IDS_INTEGER_RANGE = 409,
    IDS_ENTER_NUMBER = 410,
    IDS_INPUT_TAG_NAME = 411,
    IDS_SELECT_REGISTER_TYPE = 412,
    IDS_REGISTER_ADDRESS_EXISTS = 413,
    IDS_SCALING_SUMMARY = 414,
    IDS_TAG_PROCESS_SETTINGS = 415,
    IDS_SELECT_TAG_NAME = 416,
    IDS_INVALID_MODBUS_ID = 417,
    IDS_COLUMN_ITEM_ID = 418,
    IDS_COLUMN_DATA_TYPE = 419,
    IDS_COLUMN_VALUE = 420,
    IDS_COLUMN_MODBUS_ID = 421,
    IDS_COLUMN_MODBUS_TYPE = 422,
    IDS_COLUMN_MODBUS_ADDRESS = 423,
    IDS_COLUMN_DESCRIPTION = 424,

    // tag view, batch modify and monitoring (600-799)
    IDS_COL_ITEM_ID = 600,
    IDS_COL_REGISTER_TYPE,
    IDS_COL_REGISTER_ADDRESS,
    IDS_COL_DATA_TYPE,
    IDS_COL_VALUE,
    IDS_COL_QUALITY,
    IDS_COL_TIMESTAMP,
    IDS_COL_MODBUS_TYPE,
    IDS_COL_MODBUS_ADDRESS,
    IDS_COL_UPDATE_COUNT,
    IDS_COL_DESCRIPTION,
    // The column ids before this end at 610, which leaves 611 to 619 free; a tenth id added there
    // would be 620 as well.
    IDS_QUALITY_GOOD = 620,
    IDS_QUALITY_BAD,
    IDS_QUALITY_UNCERTAIN,
    IDS_TAG_FILE_FILTER = 630,
    IDS_EXPORT_TITLE,
    IDS_IMPORT_TITLE,
    IDS_UNKNOWN_FILE_TYPE,
    IDS_NO_TAG_OWNER,
    IDS_NAMES_KEPT,
    IDS_WRITE_VALUE_TITLE = 650,
    IDS_WRITE_VALUE_LABEL,
    IDS_REPLACE_TITLE,
    IDS_REPLACE_FIND,
    IDS_REPLACE_WITH,
    IDS_TAG_MENU_NEW = 670,
    IDS_TAG_MENU_CUT,
    IDS_TAG_MENU_COPY,
    IDS_TAG_MENU_COPY_NAME,
    IDS_TAG_MENU_PASTE,
    IDS_TAG_MENU_DELETE,
    IDS_TAG_MENU_BATCH_MODIFY,
    IDS_TAG_MENU_PROPERTIES,
    IDS_TAG_MENU_SET1,
    IDS_TAG_MENU_SET0,
    IDS_TAG_MENU_SET_VALUE,
    IDS_TAG_MENU_EXPORT,
    IDS_TAG_MENU_IMPORT,
    IDS_TAG_MENU_SHOW_FRAME,
    // Continues the run from 670, so this is 684 although its name has a different prefix from the
    // ids above.
    IDS_MENU_START_MONITOR,
    IDS_MENU_STOP_MONITOR,

    // script editing (800-999)
    IDS_JS_SYNTAX_ERROR = 800,
    IDS_JS_ALL,
    IDS_JS_FUNCTION_TYPE,
    IDS_JS_FUNCTION_NAME,
    IDS_JS_OUTPUT,
    IDS_JS_VARIABLE_NAME,
    IDS_JS_FUNCTION_PARAMETER,
    IDS_JS_PARAMETER_TYPE,
    IDS_JS_DESCRIPTION,
    IDS_JS_SCRIPT,
    IDS_JS_EXECUTE_COLUMN,
    IDS_JS_ITEM_ID,
    IDS_JS_DATA_TYPE,
    IDS_JS_MODBUS_TYPE,
    IDS_JS_MODBUS_ADDRESS,
    IDS_JS_SELECTED_TAG,
    IDS_JS_MENU_EDITOR,

    // gateway upload, download, settings and ping (1000-1199)
};

// The one language object of the process; a selection made through this reference affects every
// later lookup.
CLanguageResources& ToolLanguage();
// Start-up: the language folder, and the language stored as Setting/Language
// (0 when absent) selected.
void SelectStoredToolLanguage(const std::filesystem::path& folder);
// Selects a language chosen by the user and stores it as Setting/Language.
void SelectAndStoreToolLanguage(uint16_t langId);
// The text of a string id in the tool's language.
std::string LoadUiString(int id);
// As LoadUiString, but converted for wxWidgets controls; the result is a copy that does not follow
// a later language change.
wxString UiText(int id);
// The text with its "%s" and "%d" fields filled in order.
wxString UiFormat(int id, std::initializer_list<std::string_view> fields);

}  // namespace velmora::tool
