/*
 * Connects the tag pane to the monitor session and the multiply dialog through callbacks, so that
 * the pane needs to know neither.
 */
#include "frame/tag_pane_hooks.h"

#include "dialogs/dlg_multiply_tag.h"
#include "monitor/monitor_session.h"

namespace velmora::tool {

CTagView::Hooks TagPaneHooks(wxWindow* parent, CMonitorSession& monitor) {
    CTagView::Hooks hooks;
    // Holds a reference to the monitor, so it must not be called once the session is destroyed.
    hooks.postWrite = [&monitor](const std::string& item, const std::string& value) {
        monitor.PostWriteValue(item, value);
    };
    hooks.batchAsker.multiply = [parent](const MultiplyRequest& request) -> std::optional<MultiplyChoice> {
        CDlgMultiplyTag dialog(parent, request.ascendingOnly);
        dialog.SetBaseValues(request.values);
        // An empty result means the user cancelled.
        if (dialog.ShowModal() != wxID_OK) return std::nullopt;
        return MultiplyChoice{dialog.BaseValue(), dialog.GetMode(), dialog.Interval()};
    };
    return hooks;
}

}  // namespace velmora::tool
