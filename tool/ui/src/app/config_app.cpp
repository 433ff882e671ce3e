/*
 * Starts the program: language, services and document come first, then the project is read on a
 * second thread while the main frame appears and draws. Only when that read is over does the main
 * thread open the project in the views, or a new one in its place.
 */
#include "app/config_app.h"

#include <wx/utils.h>

#include <cstdlib>
#include <future>

#include "app/draw_until_done.h"
#include "app/ui_strings.h"
#include "dialogs/node_dialogs.h"
#include "document/recent_files.h"
#include "frame/main_frame.h"
#include "log/system_beep.h"

namespace velmora::tool {

CConfigApp::CConfigApp(std::filesystem::path programFolder)
    : m_programFolder(std::move(programFolder)), m_services(m_programFolder) {}

CConfigApp::~CConfigApp() = default;

bool CConfigApp::OnInit() {
    SetAppName("Velmora");
    SetBeepHandler([] { wxBell(); });
    SelectStoredToolLanguage(m_programFolder / "LangVelmora");
    // The node dialogs are set here, before the document takes its services.
    m_services.SetNodeDialogs(std::make_unique<CNodeDialogs>(nullptr));
    m_doc = std::make_unique<CDoc>(m_services.ForDocument());
    const std::filesystem::path named = argc > 1 ? std::filesystem::path(argv[1].utf8_string()) : std::filesystem::path();
    // The project is read while the windows are made and draw themselves; they
    // do not look at it before Open.
    CStartProjectRead startProject(*m_doc, m_programFolder, named);
    m_frame = new CMainFrame(*m_doc, m_state, m_shell, m_programFolder);
    m_services.AttachFrame(m_frame);
    m_frame->Maximize();
    m_frame->Show();
    DrawUntilDone([&startProject](std::chrono::milliseconds limit) { return startProject.WaitFor(limit); });
    // Only a file named on the command line or a refused new document can fail here. Returning
    // false makes wxWidgets end the program, so the frame is destroyed first.
    if (!startProject.Open()) {
        m_frame->Destroy();
        return false;
    }
    m_frame->ActivateFrame();
    return true;
}

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as missing.
    return (x11 && *x11) || (wayland && *wayland);
}

CStartProjectRead::CStartProjectRead(CDoc& doc, const std::filesystem::path& programFolder,
                                     const std::filesystem::path& commandLineFile)
    : m_doc(doc), m_start(ChooseStartProject(programFolder, commandLineFile)) {
    if (m_start) {
        // The path is copied for the thread, while the document is used by reference and has to
        // outlive the read.
        m_reading = std::async(std::launch::async, [&doc, path = m_start->path] {
            Result result;
            result.read = doc.ReadDocumentFile(path, result.error);
            return result;
        });
    }
}

bool CStartProjectRead::WaitFor(std::chrono::milliseconds limit) const {
    return !m_start || m_reading.wait_for(limit) == std::future_status::ready;
}

bool CStartProjectRead::Open() {
    if (m_start) {
        const Result result = m_reading.get();
        if (m_doc.FinishOpen(m_start->path, result.read, result.error)) {
            WriteRecentFile(m_start->path);
            return true;
        }
        // A remembered file that fails falls through to a new project.
        if (m_start->named) return false;
    }
    return m_doc.OnNewDocument();
}

}  // namespace velmora::tool
