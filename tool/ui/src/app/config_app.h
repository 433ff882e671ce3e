#pragma once
// The Velmora program: profile, language, the project document and its
// services, the project opened at start and the main frame.
#include <wx/app.h>

#include <filesystem>
#include <memory>

#include "app/app_state.h"
#include "app/shell_open.h"
#include "app/tool_services.h"
#include "document/doc.h"

namespace velmora::tool {

class CMainFrame;

class CConfigApp : public wxApp {
public:
    explicit CConfigApp(std::filesystem::path programFolder);
    ~CConfigApp() override;

    bool OnInit() override;

    CMainFrame* Frame() const { return m_frame; }
    CDoc& Doc() { return *m_doc; }
    AppState& State() { return m_state; }

private:
    const std::filesystem::path m_programFolder;
    AppState m_state;
    CToolServices m_services;
    std::unique_ptr<CDoc> m_doc;
    CDefaultShell m_shell;
    CMainFrame* m_frame = nullptr;
};

// True when a graphical display can be reached (DISPLAY or WAYLAND_DISPLAY is set).
bool HasDisplay();

// Opens the project chosen for the start (see ChooseStartProject), else a new
// one. False when a file named on the command line cannot be opened; a
// remembered file that cannot be opened has been reported and gives way to a
// new project.
bool OpenStartProject(CDoc& doc, const std::filesystem::path& programFolder,
                      const std::filesystem::path& commandLineFile);

}  // namespace velmora::tool
