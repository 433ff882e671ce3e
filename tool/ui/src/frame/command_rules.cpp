#include "frame/command_rules.h"

#include <algorithm>
#include <array>

#include "frame/command_ids.h"

namespace velmora::tool {
namespace {

constexpr std::array kMonitoringCommands = {
    ID_SAVE_LOG,  ID_CLEAR_MESSAGES,    ID_HELP_CONTENTS, ID_HELP_RELEASE_NOTE,
    ID_APP_ABOUT, ID_HELP_COMM_MANUAL,  ID_LOG_ERRORS_ONLY, ID_EDIT_COPY,
};

}  // namespace

bool AllowedWhileMonitoring(int id) {
    return std::find(kMonitoringCommands.begin(), kMonitoringCommands.end(), id) != kMonitoringCommands.end();
}

CommandState RuleFor(int id, const CommandContext& context) {
    if (context.app.monitoring && !AllowedWhileMonitoring(id)) return {false, std::nullopt};
    const ServerValues& servers = context.session.Servers();
    switch (id) {
        case ID_FILE_SAVE:
            return {context.session.IsModified(), std::nullopt};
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
            return {true, servers.rtu[static_cast<std::size_t>(id - ID_MODBUS_RTU1)].enable != 0};
        case ID_LOCAL_PC:
            return {true, context.app.localMode};
        case ID_REMOTE_GATEWAY:
            return {true, !context.app.localMode};
        default:
            return {true, std::nullopt};
    }
}

}  // namespace velmora::tool
