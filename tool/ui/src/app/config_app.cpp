#include "app/config_app.h"

#include <cstdlib>

#include "app/start_project.h"
#include "app/ui_strings.h"
#include "dialogs/node_dialogs.h"
#include "document/recent_files.h"
#include "frame/main_frame.h"

namespace velmora::tool {

CConfigApp::CConfigApp(std::filesystem::path programFolder)
    : m_programFolder(std::move(programFolder)), m_services(m_programFolder) {}

CConfigApp::~CConfigApp() = default;

bool CConfigApp::OnInit() {
    SetAppName("Velmora");
    SelectStoredToolLanguage(m_programFolder / "LangVelmora");
    // The node dialogs are set here, before the document takes its services.
    m_services.SetNodeDialogs(std::make_unique<CNodeDialogs>(nullptr));
    m_doc = std::make_unique<CDoc>(m_services.ForDocument());
    m_frame = new CMainFrame(*m_doc, m_state, m_shell, m_programFolder);
    m_services.AttachFrame(m_frame);
    const std::filesystem::path named = argc > 1 ? std::filesystem::path(argv[1].utf8_string()) : std::filesystem::path();
    if (!OpenStartProject(*m_doc, m_programFolder, named)) {
        m_frame->Destroy();
        return false;
    }
    m_frame->Maximize();
    m_frame->Show();
    return true;
}

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool OpenStartProject(CDoc& doc, const std::filesystem::path& programFolder,
                      const std::filesystem::path& commandLineFile) {
    const std::optional<StartProject> start = ChooseStartProject(programFolder, commandLineFile);
    if (start && doc.OnOpenDocument(start->path)) {
        WriteRecentFile(start->path);
        return true;
    }
    if (start && start->named) return false;
    return doc.OnNewDocument();
}

}  // namespace velmora::tool
