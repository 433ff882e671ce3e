#pragma once
// What the frame gives its tag pane: value writes through the monitor's task
// queue and the multiply dialog for filling a column of several tags.
#include "views/tag_view.h"

namespace velmora::tool {

class CMonitorSession;

CTagView::Hooks TagPaneHooks(wxWindow* parent, CMonitorSession& monitor);

}  // namespace velmora::tool
