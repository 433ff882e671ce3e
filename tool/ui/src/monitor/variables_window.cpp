/*
 * Runs the variables dialog modally, with its value writes posted to the session's task queue, and
 * keeps the monitor source's shown flag set for as long as the dialog runs.
 */
#include "monitor/variables_window.h"

#include "dialogs/dlg_variables.h"
#include "monitor/monitor_session.h"

namespace velmora::tool {
namespace {

// The monitor reads the window's tags while this lives.
class CShownVariables {
public:
    explicit CShownVariables(CDocMonitorSource& source) : m_source(source) { m_source.SetVariablesShown(true); }
    ~CShownVariables() { m_source.SetVariablesShown(false); }
    CShownVariables(const CShownVariables&) = delete;
    CShownVariables& operator=(const CShownVariables&) = delete;

private:
    CDocMonitorSource& m_source;
};

}  // namespace

int ShowVariablesWindow(CDlgVariables& window, CMonitorSession& session) {
    window.SetValueWriter(
        [&session](const std::string& name, const std::string& value) { session.PostWriteValue(name, value); });
    // A scoped object, so the flag is cleared on each way out of the modal loop, an exception
    // included.
    const CShownVariables shown(session.Source());
    return window.ShowModal();
}

}  // namespace velmora::tool
