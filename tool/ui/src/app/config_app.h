#pragma once
// The Velmora program: profile, language, the open project and the main frame.
#include <wx/app.h>

#include <filesystem>
#include <memory>

#include "app/app_state.h"
#include "app/shell_open.h"
#include "document/project_session.h"

namespace velmora::tool {

class CMainFrame;

class CConfigApp : public wxApp {
public:
    explicit CConfigApp(std::filesystem::path programFolder);

    bool OnInit() override;

    CMainFrame* Frame() const { return m_frame; }
    CProjectSession& Session() { return m_session; }
    AppState& State() { return m_state; }

private:
    const std::filesystem::path m_programFolder;
    AppState m_state;
    CProjectSession m_session;
    CDefaultShell m_shell;
    CMainFrame* m_frame = nullptr;
};

// True when a graphical display can be reached (DISPLAY or WAYLAND_DISPLAY is set).
bool HasDisplay();

}  // namespace velmora::tool
