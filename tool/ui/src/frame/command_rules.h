#pragma once
// Which of the frame's commands are enabled and checked in a given state.
#include <optional>

#include "document/doc.h"

namespace velmora::tool {

struct CommandContext {
    const CDoc& doc;
    bool recentFiles = false;     // the recent-file list names a file
    bool eventLines = false;      // the event view shows at least one line
    bool eventSelection = false;  // a line of it is selected
    bool eventErrorsOnly = false;
    bool eventViewActive = false;  // the event view had the focus last
};

struct CommandState {
    bool enabled = true;
    std::optional<bool> checked;  // nothing for a command without a check mark
};

// The few commands that stay usable while monitoring runs.
bool AllowedWhileMonitoring(int id);
CommandState RuleFor(int id, const CommandContext& context);

}  // namespace velmora::tool
