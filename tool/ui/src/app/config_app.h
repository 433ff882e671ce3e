#pragma once
// The Velmora program: profile, language, the project document and its
// services, the project opened at start and the main frame.
#include <wx/app.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/shell_open.h"
#include "app/start_project.h"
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

// The project chosen for the start (see ChooseStartProject), read on a thread
// of its own into an empty document, whose model nothing else may touch until Open.
class CStartProjectRead {
public:
    CStartProjectRead(CDoc& doc, const std::filesystem::path& programFolder,
                      const std::filesystem::path& commandLineFile);
    // True once the read is over (at once without a project), waiting at most `limit`.
    bool WaitFor(std::chrono::milliseconds limit) const;
    // Waits for the read, then opens the project in the views, else a new
    // one. False when a file named on the command line cannot be opened; a
    // remembered file that cannot be opened has been reported and gives way
    // to a new project. Called once.
    bool Open();

private:
    struct Result {
        bool read = false;
        std::string error;
    };
    CDoc& m_doc;
    std::optional<StartProject> m_start;
    std::future<Result> m_reading;
};

}  // namespace velmora::tool
