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

    // gateway dialogs

};

}  // namespace velmora::tool
