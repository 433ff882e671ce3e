/*
 * Keeps the tool's texts in one process-wide language object, built on first use from the English
 * table below, and looks texts up there either by string id or by their English wording.
 * SelectStoredToolLanguage belongs at start-up: it connects the text translator, gives the
 * language folder and selects the stored language. SelectAndStoreToolLanguage changes the
 * selection later and saves it for the next start. The Ui functions turn the UTF-8 results into
 * wxString. Each lookup asks the shared object afresh, so a change of language reaches later
 * lookups, while strings already handed out stay as they are.
 */
#include "app/ui_strings.h"

#include "common/language_table.h"
#include "common/profile_store.h"
#include "text/tool_strings.h"

namespace velmora::tool {
namespace {

// The English text for each id. Fields are filled by position, so a changed text must keep the
// number and order that its callers pass: IDS_SCALING_SUMMARY takes five, the offset first, then
// the two input limits and the two scaled limits. In menu texts "&" marks the access key and the
// part after "\t" is the shortcut, which wxWidgets reads from the label itself.
// IDS_TAG_FILE_FILTER alternates descriptions and patterns between "|" signs, so the signs and
// patterns must stay intact. Some wordings stand under several ids, such as "Item ID", so a change
// to one leaves the others.
constexpr StringEntry kEnglish[] = {
    {IDS_READY, "Ready"},
    {IDS_MONITOR_MODE, "Monitor Mode:%s"},
    {IDS_LOCAL_PC, "Local PC"},
    {IDS_REMOTE_GATEWAY, "Remote GateWay"},
    {IDS_TOTAL_ITEMS, "Total Items:%d"},
    {IDS_VALID_ITEMS, "Valid Items:%d"},
    {IDS_INFO_PANE, "Velmora industrial communication gateway"},
    {IDS_DATE, "Date"},
    {IDS_TIME, "Time"},
    {IDS_EVENT, "Event"},
    {IDS_NODE, "Node"},
    {IDS_SAVE_LOG_TITLE, "Save Log"},
    {IDS_WEB_PORT_LOG, "Local Web Server Listening Port:%d"},
    {IDS_NO_DISPLAY, "Velmora needs a graphical display (set DISPLAY or WAYLAND_DISPLAY)."},
    {IDS_COM_OCCUPIED, "COM%d already occupied by '%s'"},
    {IDS_PORT_OCCUPIED, "Port%d already occupied by  port%d"},
    {IDS_INTERVAL_RANGE, "Please enter an integer between 250 and 10000."},
    {IDS_INPUT_VALUE, "Please input value!"},
    {IDS_INTERVAL_NOT_NUMBER, "Please enter an integer."},
    {IDS_PORT_NOT_NUMBER, "Please enter a port between 1 and 65535."},
    {IDS_PORT_KEPT_FOR_WEB, "Port 80 is kept for the web server, please enter another port."},
    {IDS_HELP_FILE_MISSING, "The file '%s' is missing."},
    {IDS_MENU_FILE, "&File"},
    {IDS_MENU_NEW, "&New\tCtrl+N"},
    {IDS_MENU_OPEN, "&Open...\tCtrl+O"},
    {IDS_MENU_SAVE, "&Save\tCtrl+S"},
    {IDS_MENU_SAVE_AS, "Save &As..."},
    {IDS_MENU_EXIT, "E&xit"},
    {IDS_MENU_EDIT, "&Edit"},
    {IDS_MENU_COPY, "&Copy\tCtrl+C"},
    {IDS_MENU_VIEW, "&View"},
    {IDS_MENU_CLEAR_MESSAGES, "&Clear Messages"},
    {IDS_MENU_LOG_ERRORS_ONLY, "Log &Errors Only"},
    {IDS_MENU_SAVE_LOG, "Save Log..."},
    {IDS_MENU_SETTING, "&Setting"},
    {IDS_MENU_MODBUS_TCP, "Modbus TCP Setting..."},
    {IDS_MENU_MODBUS_RTU1, "Modbus RTU1"},
    {IDS_MENU_MODBUS_RTU2, "Modbus RTU2"},
    {IDS_MENU_MODBUS_RTU3, "Modbus RTU3"},
    {IDS_MENU_LANGUAGE, "Language Setting..."},
    {IDS_MENU_MONITOR, "&Monitor"},
    {IDS_MENU_LOCAL_PC, "Local PC"},
    {IDS_MENU_REMOTE_GATEWAY, "Remote GateWay"},
    {IDS_MENU_HELP, "&Help"},
    {IDS_MENU_HELP_CONTENTS, "&Help Contents"},
    {IDS_MENU_RELEASE_NOTE, "Release Note..."},
    {IDS_MENU_COMM_MANUAL, "Communication Manual..."},
    {IDS_MENU_ABOUT, "&About Velmora..."},

    // main frame and project files
    {IDS_MENU_RECENT_FILE, "Recent File"},
    {IDS_MENU_SHOW_HEX, "HEX"},
    {IDS_MENU_SHOW_ASCII, "ASCII"},
    {IDS_MENU_BAD_VALUE_UNCHANGED, "Unchanged"},
    {IDS_MENU_BAD_VALUE_RESET, "Reset 0"},
    {IDS_MENU_BIG_ENDIAN, "Big-Endian"},
    {IDS_MENU_LITTLE_ENDIAN, "Little-Endian"},
    {IDS_MENU_FLOAT_TO_LONG, "Convert Float to Long"},
    {IDS_MENU_PROJECT, "&Project"},
    {IDS_MENU_NEW_DRIVER, "New Driver..."},
    {IDS_MENU_NEW_CHANNEL, "New Channel..."},
    {IDS_MENU_NEW_DEVICE, "New &Device...\tCtrl+D"},
    {IDS_MENU_NEW_GROUP, "New Group..."},
    {IDS_MENU_PROPERTIES, "Properties..."},
    {IDS_MENU_DELETE, "&Delete\tDel"},
    {IDS_MENU_CUT, "Cu&t\tCtrl+X"},
    {IDS_MENU_PASTE, "&Paste\tCtrl+V"},
    {IDS_MENU_CHANNEL_EXPORT, "Export EXCEL..."},
    {IDS_EXPORT_FAILED, "Failed to export '%s' file!"},
    {IDS_DRIVER_EXISTS, "The driver type is already exist, please select another one."},
    {IDS_MENU_SORT_REGISTER_ADDRESS, "Sort Register Address"},
    {IDS_MENU_INTERNAL_TAG, "Internal Tag..."},
    {IDS_MENU_GATEWAY, "&Gateway"},
    {IDS_MENU_SELECT_ALL, "Select &All\tCtrl+A"},

    // project tree and node dialogs, tag and variable dialogs
    {IDS_INPUT_DRIVER_NAME, "Please input driver name"},
    {IDS_INPUT_CHANNEL_NAME, "Please input channel name"},
    {IDS_INPUT_DEVICE_NAME, "Please input device name"},
    {IDS_INPUT_GROUP_NAME, "Please input group name"},
    {IDS_NAME_HAS_DOTS, "Name does not accept Dots!"},
    {IDS_INPUT_IP, "Please input IP address"},
    {IDS_RTU_SLAVE, "Modbus RTU Slave"},
    {IDS_NAME_EXISTS, "The name is already exist, please rename another one."},
    {IDS_DRIVER_TYPE_EXISTS, "The driver type is already exist, please select another one."},
    {IDS_INTEGER_RANGE, "Please enter an integer between %d and %d."},
    {IDS_ENTER_NUMBER, "Please enter a number."},
    {IDS_INPUT_TAG_NAME, "Please input tag name"},
    {IDS_SELECT_REGISTER_TYPE, "Please select register type."},
    {IDS_DEVICE_ADDRESS_EXISTS, "Collection Register Address '%s' is already used by '%s', please input another one!"},
    {IDS_SELECT_MASK_BITS, "Please choose the bits of Mask Value."},
    {IDS_SCALING_SUMMARY, "Scaling: offset is %s, input range %s to %s scales to %s to %s\n"},
    {IDS_TAG_PROCESS_SETTINGS, "Tag Process Settings"},
    {IDS_SELECT_TAG_NAME, "Please select tag name"},
    {IDS_INVALID_MODBUS_ID, "Invalid Modbus ID"},
    {IDS_COLUMN_ITEM_ID, "Item ID"},
    {IDS_COLUMN_DATA_TYPE, "DataType"},
    {IDS_COLUMN_VALUE, "Value"},
    {IDS_COLUMN_MODBUS_ID, "Modbus ID"},
    {IDS_COLUMN_MODBUS_TYPE, "Modbus Register Type"},
    {IDS_COLUMN_MODBUS_ADDRESS, "Modbus Register Address"},
    {IDS_COLUMN_DESCRIPTION, "Description"},

    // tag view, batch modify and monitoring
    {IDS_COL_ITEM_ID, "Item ID"},
    {IDS_COL_REGISTER_TYPE, "Register Type"},
    {IDS_COL_REGISTER_ADDRESS, "Register Address"},
    {IDS_COL_DATA_TYPE, "DataType"},
    {IDS_COL_VALUE, "Value"},
    {IDS_COL_QUALITY, "Quality"},
    {IDS_COL_TIMESTAMP, "Timestamp"},
    {IDS_COL_MODBUS_TYPE, "Modbus Register Type"},
    {IDS_COL_MODBUS_ADDRESS, "Modbus Register Address"},
    {IDS_COL_UPDATE_COUNT, "Update Count"},
    {IDS_COL_DESCRIPTION, "Description"},
    {IDS_QUALITY_GOOD, "Good"},
    {IDS_QUALITY_BAD, "Bad"},
    {IDS_QUALITY_UNCERTAIN, "Uncertain"},
    {IDS_TAG_FILE_FILTER, "Excel Files (*.xls)|*.xls|CSV Files (*.csv)|*.csv|All files (*.*)|*.*"},
    {IDS_EXPORT_TITLE, "Export to Excel"},
    {IDS_IMPORT_TITLE, "Import from Excel"},
    {IDS_UNKNOWN_FILE_TYPE, "'%s' is neither an Excel (.xls) nor a CSV (.csv) file; nothing was done."},
    {IDS_NO_TAG_OWNER, "Please select a device or group first."},
    {IDS_NAMES_KEPT, "These tags were left unchanged, since their new value would be empty, taken or invalid: %s"},
    {IDS_WRITE_VALUE_TITLE, "Write Value"},
    {IDS_WRITE_VALUE_LABEL, "Input Value:"},
    {IDS_REPLACE_TITLE, "Replace"},
    {IDS_REPLACE_FIND, "Find what:"},
    {IDS_REPLACE_WITH, "Replace with:"},
    {IDS_TAG_MENU_NEW, "New Tag"},
    {IDS_TAG_MENU_CUT, "Cu&t"},
    {IDS_TAG_MENU_COPY, "&Copy"},
    {IDS_TAG_MENU_COPY_NAME, "Copy Tag Name"},
    {IDS_TAG_MENU_PASTE, "&Paste"},
    {IDS_TAG_MENU_DELETE, "&Delete"},
    {IDS_TAG_MENU_BATCH_MODIFY, "Batch Modify"},
    {IDS_TAG_MENU_PROPERTIES, "P&roperties"},
    {IDS_TAG_MENU_SET1, "Set 1"},
    {IDS_TAG_MENU_SET0, "Set 0"},
    {IDS_TAG_MENU_SET_VALUE, "Set Value"},
    {IDS_TAG_MENU_EXPORT, "Export EXCEL..."},
    {IDS_TAG_MENU_IMPORT, "Import EXCEL..."},
    {IDS_TAG_MENU_SHOW_FRAME, "Show Frame"},
    {IDS_MENU_START_MONITOR, "Start Monitor"},
    {IDS_MENU_STOP_MONITOR, "Stop Monitor"},
    {IDS_TAG_MENU_UPDATE_INTERVAL, "Item Update Interval..."},

    // script editing
    {IDS_JS_SYNTAX_ERROR, "Javascript syntax error, please check error!"},
    {IDS_JS_ALL, "All"},
    {IDS_JS_FUNCTION_TYPE, "Function Type"},
    {IDS_JS_FUNCTION_NAME, "Function Name"},
    {IDS_JS_OUTPUT, "Output"},
    {IDS_JS_VARIABLE_NAME, "Variable Name"},
    {IDS_JS_FUNCTION_PARAMETER, "Function Parameter"},
    {IDS_JS_PARAMETER_TYPE, "Parameter Type"},
    {IDS_JS_DESCRIPTION, "Description"},
    {IDS_JS_SCRIPT, "JS Script"},
    {IDS_JS_EXECUTE_COLUMN, "Execute Cycle/Tag Name/Time"},
    {IDS_JS_ITEM_ID, "Item ID"},
    {IDS_JS_DATA_TYPE, "DataType"},
    {IDS_JS_MODBUS_TYPE, "Modbus Register Type"},
    {IDS_JS_MODBUS_ADDRESS, "Modbus Register Address"},
    {IDS_JS_SELECTED_TAG, "Selected tag name"},
    {IDS_JS_MENU_EDITOR, "JS Script Editor..."},
    {IDS_JS_SYNTAX_VALID, "The script is valid."},

    // gateway upload, download, settings and ping
    {IDS_NOT_IPV4, "'%s' is not an address of four numbers 0-255."},
    {IDS_TAG_NUMBER_MORE, "Tag number is more than %d"},
    {IDS_FIRMWARE_NAME, "Firmawre name is '%s'!"},
    {IDS_HANDSHAKE_OK, "Succeed to handshake!"},
    {IDS_UPLOAD_OK, "Succeed to upload '%s' project!"},
    {IDS_UPLOAD_FAILED, "Failed to upload '%s' project!"},
    {IDS_LOGIN_ERROR, "The user or password is error."},
    {IDS_SET_FIRST_PASSWORD, "No password is set for '%s' yet. Make the typed password its password?"},
    {IDS_DOWNLOAD_OK, "Succeed to download project!"},
    {IDS_DOWNLOAD_FAILED, "Failed to download project!"},
    {IDS_DOWNLOAD_NOTHING, "The gateway sent no project; the open project stays as it was."},
    {IDS_ASK_SAVE_PROJECT, "Are you sure to save project?"},
    {IDS_MODBUS_DUPLICATE, "Modbus Address is duplicate!"},
    {IDS_COM_MORE_THAN_4, "COM port is more than COM4"},
    {IDS_SAVE_FIRST, "Please save project firstly!"},
    {IDS_NOT_PING_TARGET, "'%s' is not an address or host name."},
    {IDS_IP_MULTICAST, "IP address is multicast!"},
    {IDS_IP_BROADCAST, "IP address is broastcast!"},
    {IDS_ASK_RESET_IP, "Are you sure to reset ip address of gateway?"},
    {IDS_SET_PARAMETER_OK, "Succeed to set '%s' parameter"},
    {IDS_SET_PARAMETER_FAILED, "Failed to set '%s' parameter"},
    {IDS_GET_PARAMETER_OK, "Succeed to get '%s' parameter"},
    {IDS_GET_PARAMETER_FAILED, "Failed to get '%s' parameter"},
    {IDS_REBOOT_OK, "Succeed to reboot gateway"},
    {IDS_REBOOT_FAILED, "Failed to reboot gateway"},
    {IDS_ASK_DELETE_CONFIG, "Are you sure to delete config file?"},
    {IDS_DELETE_CONFIG_OK, "Succeed to delete config file"},
    {IDS_DELETE_CONFIG_FAILED, "Failed to delete config file"},
    {IDS_ASK_RECOVER_CONFIG, "Are you sure to recover config file?"},
    {IDS_RECOVER_CONFIG_OK, "Succeed to recover config file"},
    {IDS_RECOVER_CONFIG_FAILED, "Failed to recover config file"},
    {IDS_ASK_BACKUP_CONFIG, "Are you sure to backup config file?"},
    {IDS_BACKUP_CONFIG_OK, "Succeed to backup config file"},
    {IDS_BACKUP_CONFIG_FAILED, "Failed to backup config file"},
    {IDS_CLOSE_ASYNC_OK, "Succeed to Close ActiveAsync"},
    {IDS_CLOSE_ASYNC_FAILED, "Failed to Close ActiveAsync"},
    {IDS_OPEN_ASYNC_OK, "Succeed to Open ActiveAsync"},
    {IDS_OPEN_ASYNC_FAILED, "Failed to Open ActiveAsync"},
    {IDS_GATEWAY_SHEET_CAPTION, "Gateway Parameter Setting"},
    {IDS_MENU_DOWNLOAD, "Download..."},
    {IDS_MENU_UPLOAD, "Upload..."},
    {IDS_MENU_GATEWAY_SETTING, "Setting..."},
    {IDS_MENU_WEB_SERVER, "Web Server..."},
    {IDS_INVALID_REGISTER_ADDRESS, "Please input a register address that the device has!"},
    {IDS_INVALID_STATION, "Please enter a station number between 0 and 255."},
    {IDS_INVALID_IP, "Please input a valid IP address, such as 192.168.1.10."},
    {IDS_INVALID_INITIAL_VALUE, "The value does not fit the data type!"},
    {IDS_EMPTY_SCALING_RANGE, "The raw range and the engineering range must not be empty!"},
    {IDS_INPUT_SCRIPT_NAME, "Please input script name"},
    {IDS_CYCLE_NEGATIVE, "The cycle cannot be negative."},
};

// The start-up read and the write after a user's choice both use this pair of names. They must
// stay the same on both sides, or a chosen language would not be found at the next start.
constexpr const char* kSetting = "Setting";
constexpr const char* kLanguage = "Language";

}  // namespace

CLanguageResources& ToolLanguage() {
    // Built on the first call rather than at program load, so code that runs early can ask for a
    // text without depending on the order in which globals are set up. C++ also guarantees that
    // two threads arriving together build it once. The table it is built from is a constant with
    // static lifetime.
    static CLanguageResources language(kEnglish);
    return language;
}

// Run this before building windows or menus, because a text fetched earlier is a plain string and
// does not follow the selection made here.
void SelectStoredToolLanguage(const std::filesystem::path& folder) {
    // Gives the tool's text module a way to translate without depending on this one. The lambda
    // captures nothing and calls ToolLanguage() each time, so it follows later language changes
    // and needs no second registration.
    SetToolTextTranslator([](std::string_view english) { return ToolLanguage().Translate(english); });
    // The folder is given before the selection below, so that the stored language is selected with
    // its folder already known.
    ToolLanguage().SetLanguageFolder(folder);
    // The stored value is a 32-bit number but a language id has 16 bits, so the cast keeps the low
    // half: a stored 66564 (0x10404) would select 1028 (0x0404). With nothing stored, the default
    // 0 is selected.
    ToolLanguage().SelectLanguage(static_cast<uint16_t>(ReadRegDword(kToolCompany, kToolApplication, kSetting, kLanguage, 0)));
    // Comes after the selection, since it is the selected language that the toolkit is to share.
    ToolLanguage().ShareWithToolkit();
}

// Repeats the select and share steps of start-up, but not the translator or the folder, which stay
// as SelectStoredToolLanguage set them. That function must therefore have run first.
void SelectAndStoreToolLanguage(uint16_t langId) {
    ToolLanguage().SelectLanguage(langId);
    ToolLanguage().ShareWithToolkit();
    // Stores the id that was asked for, not one read back from ToolLanguage(). It fits the 32-bit
    // value without loss, so the cast at the next start returns the same number.
    WriteRegDword(kToolCompany, kToolApplication, kSetting, kLanguage, langId);
}

// Turns the selected numeric id into the code text of the language table by searching its rows in
// order; the first row with that id wins. The result is a copy, so the caller may keep it after
// the language changes.
std::string ToolLanguageCode() {
    const uint16_t selected = ToolLanguage().GetLanguage();
    for (const LanguageRow& row : LanguageTable()) {
        if (row.langId == selected) return std::string(row.code);
    }
    // No row has the selected id. Callers must be ready for an empty code, as no fallback language
    // is put in its place.
    return {};
}

// The base of UiText and UiFormat, kept in UTF-8 for callers that work with std::string rather
// than wxString.
std::string LoadUiString(int id) { return ToolLanguage().LoadResString(id); }

// For texts that have no string id: the English wording itself is the key. Changing such a wording
// at the call site also changes what is looked up, so its translations must change with it. The
// data type and Modbus type lists get their rows this way.
wxString UiLabel(std::string_view english) { return wxString::FromUTF8(ToolLanguage().Translate(english)); }

// FromUTF8 makes the conversion independent of the process locale; a plain wxString constructor
// would read the bytes in the locale's encoding and could garble translated text. Bytes that are
// not valid UTF-8 give an empty string.
wxString UiText(int id) { return wxString::FromUTF8(LoadUiString(id)); }

// Fields are passed as text even where the pattern says "%d", so numbers must be turned into
// strings by the caller. For example, IDS_INTEGER_RANGE with "1" and "247" reads in English
// "Please enter an integer between 1 and 247."
wxString UiFormat(int id, std::initializer_list<std::string_view> fields) {
    // The fields are put in while everything is still UTF-8 and the whole is converted once, so
    // the field texts must be UTF-8 as well. One badly encoded field would empty the whole
    // message, not just its own place.
    return wxString::FromUTF8(FillFields(LoadUiString(id), fields));
}

}  // namespace velmora::tool
