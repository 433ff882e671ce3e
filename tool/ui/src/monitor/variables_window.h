#pragma once
// The main frame's internal-variable window on a monitoring session: while it
// is shown the monitor reads the status tags and variables with each pass,
// and its Set 1, Set 0 and Set Value go through the session's task queue.
namespace velmora::tool {

class CDlgVariables;
class CMonitorSession;

// Shows the window modally; answers what ShowModal answered.
int ShowVariablesWindow(CDlgVariables& window, CMonitorSession& session);

}  // namespace velmora::tool
