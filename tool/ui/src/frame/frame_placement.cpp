/*
 * Stores the main window's geometry under named profile values and applies it again. Both
 * functions must use the same value names, and "Devices" belongs to the inner splitter while
 * "Events" belongs to the outer one.
 */
#include "frame/frame_placement.h"

#include <wx/display.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <string>

#include "common/profile_store.h"

namespace velmora::tool {
namespace {

constexpr const char* kSection = "Main Window";
constexpr int kMinPane = 10;

int ReadInt(const char* name, int defaultValue) {
    // The casts carry a negative default through the unsigned parameter and back: -8 goes in as
    // 4294967288 and returns as -8.
    return static_cast<int32_t>(
        ReadRegDword(kToolCompany, kToolApplication, kSection, name, static_cast<uint32_t>(defaultValue)));
}

// Signed decimal text: a window left of or above the screen's corner has a negative position.
void WriteInt(const char* name, int value) {
    WriteRegString(kToolCompany, kToolApplication, kSection, name, std::to_string(value));
}

}  // namespace

void RestorePlacement(wxFrame& frame, wxSplitterWindow& outer, wxSplitterWindow& inner) {
    // GetFromWindow gives -1 for a window that lies on no display; display 0 then supplies the
    // default size.
    const wxRect screen = wxDisplay(static_cast<unsigned>(std::max(wxDisplay::GetFromWindow(&frame), 0))).GetClientArea();
    const int cx = ReadInt("cx", screen.width / 2);
    const int cy = ReadInt("cy", screen.height / 2);
    // The defaults follow the window size: cx 1200 puts this sash at 400, and cy 900 puts the
    // other at 450. A stored 0 becomes 10.
    const int devices = std::max(ReadInt("Devices", cx / 3), kMinPane);
    const int events = std::max(ReadInt("Events", cy / 2), kMinPane);
    frame.SetSize(ReadInt("x", 10), ReadInt("y", 10), std::max(cx, 2 * kMinPane), std::max(cy, 2 * kMinPane));
    // The frame is sized first because a splitter limits its sash to the room it has.
    inner.SetSashPosition(devices);
    outer.SetSashPosition(events);
    // A stored 0 hides nothing.
    if (ReadInt("Toolbar", 1) == 1 && frame.GetToolBar()) frame.GetToolBar()->Show();
    if (ReadInt("Status Bar", 1) == 1 && frame.GetStatusBar()) frame.GetStatusBar()->Show();
}

void SavePlacement(const wxFrame& frame, const wxSplitterWindow& outer, const wxSplitterWindow& inner) {
    // Iconized is tested first, so a minimised window stores -1 even if it was maximised before.
    const int state = frame.IsIconized() ? -1 : frame.IsMaximized() ? 1 : 0;
    WriteInt("State", state);
    const wxRect rect = frame.GetRect();
    WriteInt("x", rect.x);
    WriteInt("y", rect.y);
    WriteInt("cx", rect.width);
    WriteInt("cy", rect.height);
    WriteInt("Devices", inner.GetSashPosition());
    WriteInt("Events", outer.GetSashPosition());
    WriteInt("Toolbar", frame.GetToolBar() && frame.GetToolBar()->IsShown() ? 1 : 0);
    WriteInt("Status Bar", frame.GetStatusBar() && frame.GetStatusBar()->IsShown() ? 1 : 0);
}

}  // namespace velmora::tool
