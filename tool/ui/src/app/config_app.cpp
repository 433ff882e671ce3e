#include "app/config_app.h"

#include <cstdlib>

#include "app/ui_strings.h"
#include "common/profile_store.h"
#include "frame/main_frame.h"

namespace velmora::tool {

CConfigApp::CConfigApp(std::filesystem::path programFolder) : m_programFolder(std::move(programFolder)) {}

bool CConfigApp::OnInit() {
    SetAppName("Velmora");
    SelectStoredToolLanguage(m_programFolder / "LangVelmora");
    m_state.localMode = ReadRegDword(kToolCompany, kToolApplication, "Setting", "LocalMode", 0) != 0;
    m_frame = new CMainFrame(m_session, m_state, m_shell, m_programFolder);
    m_frame->Maximize();
    m_frame->Show();
    return true;
}

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace velmora::tool
