/*
 * Decides from the state of the document and the event view which commands are enabled and which
 * carry a check mark. RuleFor first turns away what monitoring forbids, then picks the rule by id;
 * a command without a rule of its own is enabled and has no check value. It changes nothing, so it
 * can be asked again at each user interface update.
 */
#include "frame/command_rules.h"

#include <algorithm>
#include <array>

#include "frame/command_ids.h"

namespace velmora::tool {
namespace {

// A command missing here, such as ID_FILE_OPEN or ID_APP_EXIT, is refused while monitoring runs.
// CMainFrame::StateOf consults the same list for tag pane and node commands.
constexpr std::array kMonitoringCommands = {
    ID_STOP_MONITOR,   ID_TAG_SET0,          ID_TAG_SET1,
    ID_TAG_SET_VALUE,  ID_INTERNAL_TAG,      ID_TAG_SHOW_FRAME,
    ID_SAVE_LOG,       ID_CLEAR_MESSAGES,    ID_TAG_EXPORT,
    ID_HELP_CONTENTS,  ID_HELP_RELEASE_NOTE, ID_HELP_COMM_MANUAL,
    ID_APP_ABOUT,      ID_LOG_ERRORS_ONLY,   ID_SHOW_HEX,
    ID_SHOW_ASCII,     ID_BAD_VALUE_UNCHANGED, ID_BAD_VALUE_RESET,
    ID_EDIT_COPY,
};

}  // namespace

bool AllowedWhileMonitoring(int id) {
    return std::find(kMonitoringCommands.begin(), kMonitoringCommands.end(), id) != kMonitoringCommands.end();
}

CommandState RuleFor(int id, const CommandContext& context) {
    const CDoc& doc = context.doc;
    // This test outranks the rules below. The empty check value makes OnUpdateCommand leave the
    // item's mark as it stands, so a disabled choice still shows its setting.
    if (doc.IsMonitoring() && !AllowedWhileMonitoring(id)) return {false, std::nullopt};
    const CProjectModel& model = doc.Model();
    switch (id) {
        case ID_FILE_SAVE:
            return {doc.IsModified(), std::nullopt};
        case ID_FILE_MRU_FILE1:
            return {context.recentFiles, std::nullopt};
        case ID_EDIT_COPY:
            return {context.eventViewActive && context.eventSelection, std::nullopt};
        case ID_CLEAR_MESSAGES:
        case ID_SAVE_LOG:
            return {context.eventLines, std::nullopt};
        case ID_LOG_ERRORS_ONLY:
            return {true, context.eventErrorsOnly};
        case ID_MODBUS_RTU1:
        case ID_MODBUS_RTU2:
        case ID_MODBUS_RTU3:
            // ID_MODBUS_RTU2 minus ID_MODBUS_RTU1 is 1, the second entry of Rtu; the three ids
            // must stay consecutive.
            return {true, model.Servers.Rtu[static_cast<std::size_t>(id - ID_MODBUS_RTU1)].EnablePort != 0};
        case ID_LOCAL_PC:
            return {true, doc.IsLocalMode()};
        case ID_REMOTE_GATEWAY:
            return {true, !doc.IsLocalMode()};
        case ID_SHOW_HEX:
        case ID_SHOW_ASCII:
            // Comparing two truth values checks one item of the pair: with ShowASCII 0,
            // ID_SHOW_HEX gives false == false and is checked, ID_SHOW_ASCII gives false == true
            // and is not. The next two pairs work alike.
            return {true, (model.Settings.ShowASCII != 0) == (id == ID_SHOW_ASCII)};
        case ID_BAD_VALUE_UNCHANGED:
        case ID_BAD_VALUE_RESET:
            return {true, (model.Settings.ResetValue != 0) == (id == ID_BAD_VALUE_RESET)};
        case ID_BIG_ENDIAN:
        case ID_LITTLE_ENDIAN:
            return {true, (model.Settings.LittleEndian != 0) == (id == ID_LITTLE_ENDIAN)};
        case ID_FLOAT_TO_LONG:
            return {true, model.Settings.Float2Long != 0};
        case ID_START_MONITOR:
            return {!doc.IsMonitoring() && model.GetTagCount() > 0, std::nullopt};
        case ID_STOP_MONITOR:
            return {doc.IsMonitoring(), std::nullopt};
        case ID_SORT_REGISTER_ADDRESS:
            return {model.GetTagCount() > 0, std::nullopt};
        case ID_GATEWAY_UPLOAD:
            return {!doc.IsLocalMode() && model.GetTagCount() > 0, std::nullopt};
        case ID_GATEWAY_DOWNLOAD:
        case ID_GATEWAY_SETTING:
            return {!doc.IsLocalMode(), std::nullopt};
        default:
            return {true, std::nullopt};
    }
}

}  // namespace velmora::tool
