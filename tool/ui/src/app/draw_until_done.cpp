#include "app/draw_until_done.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/splitter.h>

#include <algorithm>
#include <memory>

namespace velmora::tool {
namespace {

constexpr std::chrono::milliseconds kPoll(2);

// None of the tool's handlers of these looks at the document.
bool IsDrawingEvent(wxEventType type) {
    static const wxEventType kDrawing[] = {
        wxEVT_PAINT,        wxEVT_ERASE_BACKGROUND, wxEVT_NC_PAINT,      wxEVT_SIZE,
        wxEVT_MOVE,         wxEVT_SHOW,             wxEVT_CREATE,        wxEVT_MAXIMIZE,
        wxEVT_ACTIVATE,     wxEVT_SET_FOCUS,        wxEVT_KILL_FOCUS,    wxEVT_CHILD_FOCUS,
        wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,     wxEVT_SET_CURSOR,    wxEVT_SYS_COLOUR_CHANGED,
        wxEVT_DPI_CHANGED,  wxEVT_SPLITTER_SASH_POS_CHANGED, wxEVT_SPLITTER_SASH_POS_RESIZE,
    };
    return std::find(std::begin(kDrawing), std::end(kDrawing), type) != std::end(kDrawing);
}

class CDrawingOnly : public wxEventFilter {
public:
    CDrawingOnly() { wxEvtHandler::AddFilter(this); }
    ~CDrawingOnly() override { wxEvtHandler::RemoveFilter(this); }
    CDrawingOnly(const CDrawingOnly&) = delete;
    CDrawingOnly& operator=(const CDrawingOnly&) = delete;

    int FilterEvent(wxEvent& event) override { return IsDrawingEvent(event.GetEventType()) ? Event_Skip : Event_Ignore; }
};

}  // namespace

void DrawUntilDone(const std::function<bool(std::chrono::milliseconds)>& waitForDone) {
    CDrawingOnly filter;
    // The program's own loop does not run yet at start; a loop of our own
    // hands the toolkit's drawing and window events over, and keeps input back.
    const std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
    while (!waitForDone(kPoll)) loop->YieldFor(wxEVT_CATEGORY_UI);
}

}  // namespace velmora::tool
