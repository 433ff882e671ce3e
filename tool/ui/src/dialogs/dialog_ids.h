#pragma once
// Template and control ids of the tool's dialogs, as tests find them.
namespace velmora::tool {

enum ToolDialogId : int {
    IDD_MODBUS_RTU = 311,
    IDD_MODBUS_TCP = 1639,
    IDD_LANGUAGE = 405,
    IDD_ABOUT = 100,
    // Modbus RTU server
    IDC_RTU_PORT = 1101,
    IDC_RTU_BAUD = 1102,
    IDC_RTU_DATABITS = 1103,
    IDC_RTU_STOPBITS = 1104,
    IDC_RTU_PARITY = 1105,
    IDC_RTU_ENABLE = 1106,
    IDC_RTU_PORT_LABEL = 1107,
    // Modbus TCP server
    IDC_TCP_PORT = 1110,
    // language
    IDC_LANGUAGE_LIST = 1120,
    IDC_LANGUAGE_DEFAULT = 1121,
    // about box
    IDC_ABOUT_VERSION = 1130,
    IDC_ABOUT_BUILD = 1131,

    // main frame and small dialogs
    IDD_UPDATE_INTERVAL = 149,
    IDD_MULTIPLY_TAG = 169,
    IDC_INTERVAL_VALUE = 4500,
    IDC_MULTIPLY_BASE = 1657,
    IDC_MULTIPLY_SAME = 1127,
    IDC_MULTIPLY_ASCENDING = 1129,
    IDC_MULTIPLY_INTERVAL_LABEL = 1004,
    IDC_MULTIPLY_INTERVAL = 1658,

    // node, tag and variable dialogs

    // tag view dialogs
    IDD_WRITE_VALUE = 226,
    IDD_REPLACE = 3646,
    IDC_WRITE_VALUE_LABEL = 3000,
    IDC_WRITE_VALUE_TEXT = 3001,
    IDC_REPLACE_FIND = 3002,
    IDC_REPLACE_WITH = 3003,

    // script dialogs
    IDD_JAVASCRIPT = 1041,
    IDD_JS_COMMAND = 1002,
    IDD_JS_KEYBOARD = 1780,
    IDD_SELECT_FUNCTION = 1040,
    IDD_JS_LIST = 3643,
    IDD_BROWSER = 400,
    IDD_SELECT_VARIABLE = 3500,
    // script editor
    IDC_JS_COMMAND = 1003,
    IDC_JS_EDITOR = 1004,
    // command panel: insert buttons 1006 to 1033, then the fields and dialogs
    IDC_JS_IF = 1006,
    IDC_JS_ELSE = 1007,
    IDC_JS_ELSE_IF = 1008,
    IDC_JS_SWITCH = 1009,
    IDC_JS_WHILE = 1010,
    IDC_JS_FOR = 1011,
    IDC_JS_VAR = 1012,
    IDC_JS_QUOTES = 1033,
    IDC_JS_NAME = 1034,
    IDC_JS_KEYBOARD = 1035,
    IDC_JS_FUNCTION = 1036,
    IDC_JS_SYNTAX_CHECK = 1037,
    IDC_JS_INTERNAL_TAG = 1038,
    IDC_JS_EXTERNAL_TAG = 1039,
    IDC_JS_EXECUTE_TYPE = 1040,
    IDC_JS_CYCLE_LABEL = 1041,
    IDC_JS_TAG_LABEL = 1042,
    IDC_JS_TIME_LABEL = 1043,
    IDC_JS_DESCRIPTION = 1046,
    IDC_JS_TAG_NAME = 1053,
    IDC_JS_TIME = 1275,
    IDC_JS_CYCLE = 1320,
    // keyboard: one button per key from here
    IDC_JS_KEY_FIRST = 3510,
    // function picker
    IDC_FUNCTION_LIST = 1043,
    IDC_FUNCTION_TYPE = 1044,
    IDC_FUNCTION_PARAMS = 1045,
    // script list and its commands
    IDC_JS_LIST = 1024,
    // tag browser
    IDC_BROWSER_TREE = 1153,
    IDC_BROWSER_TAGS = 1038,
    IDC_BROWSER_CHOSEN = 1065,
    // internal variable picker
    IDC_VARIABLE_LIST = 3501,

    // gateway dialogs

};

}  // namespace velmora::tool
