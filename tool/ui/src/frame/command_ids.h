#pragma once
// Command and control ids of the main frame, as tests find them (the toolkit
// takes ids below 32767 only).
namespace velmora::tool {

enum ToolCommandId : int {
    ID_FILE_NEW = 30100,
    ID_FILE_OPEN = 30101,
    ID_FILE_SAVE = 30103,
    ID_FILE_SAVE_AS = 30104,
    ID_FILE_MRU_FILE1 = 30116,  // to ID_FILE_MRU_FILE1 + kRecentFileCount - 1
    ID_EDIT_COPY = 30134,
    ID_APP_ABOUT = 30164,
    ID_APP_EXIT = 30165,
    ID_CLEAR_MESSAGES = 31001,
    ID_LOG_ERRORS_ONLY = 31002,
    ID_SAVE_LOG = 31003,
    ID_MODBUS_TCP = 31010,
    ID_MODBUS_RTU1 = 31011,
    ID_MODBUS_RTU2 = 31012,
    ID_MODBUS_RTU3 = 31013,
    ID_LANGUAGE = 31015,
    ID_LOCAL_PC = 31020,
    ID_REMOTE_GATEWAY = 31021,
    ID_HELP_CONTENTS = 31030,
    ID_HELP_RELEASE_NOTE = 31031,
    ID_HELP_COMM_MANUAL = 31032,

    // main frame and project files (31100-31199)
    ID_SHOW_HEX = 31100,
    ID_SHOW_ASCII = 31101,
    ID_BAD_VALUE_UNCHANGED = 31102,
    ID_BAD_VALUE_RESET = 31103,
    ID_BIG_ENDIAN = 31104,
    ID_LITTLE_ENDIAN = 31105,
    ID_FLOAT_TO_LONG = 31106,
    ID_NEW_DRIVER = 31110,
    ID_NEW_CHANNEL = 31111,
    ID_NEW_DEVICE = 31112,
    ID_NEW_GROUP = 31113,
    ID_NODE_PROPERTIES = 31114,
    ID_EDIT_DELETE = 31115,
    ID_EDIT_CUT = 31116,
    ID_EDIT_PASTE = 31117,
    ID_CHANNEL_EXPORT = 31118,
    ID_SORT_REGISTER_ADDRESS = 31119,
    ID_INTERNAL_TAG = 31120,
    ID_EDIT_SELECT_ALL = 31121,

    // project tree and node commands (31200-31299)
    ID_VARIABLE_NEW = 31200,
    ID_VARIABLE_PROPERTIES = 31201,
    ID_VARIABLE_DELETE = 31202,
    ID_VARIABLE_COPY = 31203,
    ID_VARIABLE_CUT = 31204,
    ID_VARIABLE_PASTE = 31205,
    ID_VARIABLE_SET_1 = 31206,
    ID_VARIABLE_SET_0 = 31207,
    ID_VARIABLE_EXPORT = 31208,
    ID_VARIABLE_IMPORT = 31209,
    ID_VARIABLE_COPY_NAME = 31210,
    ID_VARIABLE_SET_VALUE = 31211,

    // tag view, batch modify and monitoring (31300-31399)
    ID_TAG_NEW = 31300,
    ID_TAG_DELETE,
    ID_TAG_PROPERTIES,
    ID_TAG_COPY,
    ID_TAG_CUT,
    ID_TAG_PASTE,
    ID_TAG_COPY_NAME,
    ID_TAG_BATCH_MODIFY,
    ID_TAG_SET0,
    ID_TAG_SET1,
    ID_TAG_SET_VALUE,
    ID_TAG_EXPORT,
    ID_TAG_IMPORT,
    ID_TAG_SHOW_FRAME,
    ID_START_MONITOR,
    ID_STOP_MONITOR,
    ID_TAG_UPDATE_INTERVAL,

    // script editing (31400-31499)
    ID_JS_SCRIPT_EDITOR = 31400,
    ID_JS_NEW = 31448,
    ID_JS_DELETE = 31449,
    ID_JS_MODIFY = 31450,

    // gateway upload, download, settings and ping (31500-31599)
    ID_GATEWAY_DOWNLOAD = 31500,
    ID_GATEWAY_UPLOAD = 31501,
    ID_GATEWAY_SETTING = 31502,
    ID_WEB_SERVER = 31503,

    // panes (outside the command range)
    IDC_PROJECT_TREE = 2001,
    IDC_TAG_VIEW = 2002,
    IDC_EVENT_VIEW = 2003,
    IDC_STATUS_BAR = 2004,
    IDC_TOOL_BAR = 2005,
};

// The range every command id above lies in.
inline constexpr int kFirstCommandId = ID_FILE_NEW;
inline constexpr int kLastCommandId = 31599;

}  // namespace velmora::tool
