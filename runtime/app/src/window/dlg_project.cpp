/*
 * Lets the user pick the project, the language and the web page. A new project or language is
 * written to the tool's profile, so it also holds at the next start. The project then takes effect
 * by restarting the runtime through the control interface, and the language through a callback
 * that relabels the whole window, this page included.
 */
#include "dlg_project.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "browser_launcher.h"
#include "common/profile_store.h"
#include "control_ids.h"
#include "manager/run_time_manager.h"
#include "run_time_control.h"
#include "run_time_strings.h"
#include "window_text.h"

namespace velmora {

CDlgProject::CDlgProject(wxWindow* parent, IRunTimeControl& control, IBrowserLauncher& browser,
                         std::function<void()> languageChanged)
    : wxPanel(parent, IDD_PROJECT), m_control(control), m_browser(browser), m_languageChanged(std::move(languageChanged)) {
    m_projectLabel = new wxStaticText(this, IDC_PROJECT_LABEL, wxString());
    // Shows the path stored in the profile; it is read-only, so changes come through UseProject.
    m_path = new wxTextCtrl(this, IDC_PROJECT_PATH, WxText(RecentProjectPath()), wxDefaultPosition, wxDefaultSize,
                            wxTE_READONLY);
    auto* browse = new wxButton(this, IDC_BROWSE, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    // Exact fit leaves the theme no room around the dots.
    browse->SetMinSize(wxSize(browse->GetTextExtent("...").x + browse->FromDIP(20), -1));
    m_languageLabel = new wxStaticText(this, IDC_LANGUAGE_LABEL, wxString());
    m_languages = new wxComboBox(this, IDC_LANGUAGE, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_READONLY);
    const uint16_t current = RunTimeLanguage().GetLanguage();
    for (uint16_t langId : RunTimeLanguage().ListLanguages()) {
        // The language id itself travels in the client data pointer, which points to nothing and
        // needs no freeing; OnLanguage casts it back.
        const int row = m_languages->Append(WxText(LanguageDisplayName(langId)),
                                            reinterpret_cast<void*>(static_cast<uintptr_t>(langId)));
        // SetSelection sends no selection event. If the current language is not in the list, no
        // row is selected.
        if (langId == current) m_languages->SetSelection(row);
    }
    m_openWeb = new wxButton(this, IDC_OPEN_WEB, wxString());
    // __DATE__ is the day this source file was compiled, so a rebuild that leaves it alone keeps
    // the old date.
    auto* build = new wxStaticText(this, IDC_BUILD_TEXT, WxLabel("Build:") + __DATE__ + "(Unicode)");

    auto* grid = new wxFlexGridSizer(3, 6, 6);
    grid->AddGrowableCol(1);
    grid->Add(m_projectLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_path, 1, wxEXPAND);
    grid->Add(browse);
    grid->Add(m_languageLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_languages, 1, wxEXPAND);
    // Fills the third cell of the language row, which has no button.
    grid->AddSpacer(0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 10);
    sizer->Add(m_openWeb, 0, wxLEFT | wxRIGHT, 10);
    sizer->AddStretchSpacer();
    sizer->Add(build, 0, wxALL, 10);
    SetSizer(sizer);
    Relabel();

    browse->Bind(wxEVT_BUTTON, &CDlgProject::OnBrowse, this);
    m_openWeb->Bind(wxEVT_BUTTON, &CDlgProject::OnOpenWeb, this);
    m_languages->Bind(wxEVT_COMBOBOX, &CDlgProject::OnLanguage, this);
}

void CDlgProject::Relabel() {
    m_projectLabel->SetLabel(WxResString(IDS_PROJECT_LABEL));
    m_languageLabel->SetLabel(WxResString(IDS_LANGUAGE_LABEL));
    m_openWeb->SetLabel(WxResString(IDS_OPEN_WEB));
    // Label lengths differ between languages, so the controls are placed anew.
    Layout();
}

void CDlgProject::OnBrowse(wxCommandEvent&) {
    wxFileDialog dialog(this, wxFileSelectorPromptStr, wxString(), wxString(), "Velmora Files (*.zvp)|*.zvp",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK) UseProject(std::string(dialog.GetPath().utf8_str()));
}

void CDlgProject::UseProject(const std::string& path) {
    if (path.empty()) return;
    m_path->SetValue(WxText(path));
    // The path must be stored before Start, because the runtime loads the project named in this
    // entry and is not handed the path.
    WriteRegString(kToolCompany, kToolApplication, "Recent File List", "File1", path);
    m_control.Start();
}

void CDlgProject::OnLanguage(wxCommandEvent&) {
    const int row = m_languages->GetSelection();
    // Without a selected row there is no client data to read.
    if (row == wxNOT_FOUND) return;
    const auto langId = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(m_languages->GetClientData(row)));
    // Choosing the current language again neither writes the profile nor relabels the window.
    if (langId == RunTimeLanguage().GetLanguage()) return;
    SelectAndStoreLanguage(langId);
    // Comes after the selection, since relabelling reads the texts of the language then in force.
    m_languageChanged();
}

void CDlgProject::OnOpenWeb(wxCommandEvent&) {
    // The busy cursor shows until this method returns.
    wxBusyCursor wait;
    // The port is asked for at each click, so a restart with another project needs no update here.
    // The loopback address suffices because the browser runs on the same machine as the server.
    m_browser.Open("http://127.0.0.1:" + std::to_string(m_control.WebPort()));
}

}  // namespace velmora
