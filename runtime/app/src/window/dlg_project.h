#pragma once
// The project page: the project the runtime loads, the language, and a link to
// the runtime's web pages.
#include <wx/panel.h>

#include <functional>
#include <string>

class wxButton;
class wxComboBox;
class wxStaticText;
class wxTextCtrl;

namespace velmora {

class IBrowserLauncher;
class IRunTimeControl;

class CDlgProject : public wxPanel {
public:
    // languageChanged re-labels the whole window after a new language was selected.
    CDlgProject(wxWindow* parent, IRunTimeControl& control, IBrowserLauncher& browser,
                std::function<void()> languageChanged);

    // Labels in the current language.
    void Relabel();
    // The project chosen with "...": shown, stored as the tool's newest recent
    // file, and the runtime restarted with it. An empty path changes nothing.
    void UseProject(const std::string& path);

private:
    void OnBrowse(wxCommandEvent& event);
    void OnLanguage(wxCommandEvent& event);
    void OnOpenWeb(wxCommandEvent& event);

    IRunTimeControl& m_control;
    IBrowserLauncher& m_browser;
    const std::function<void()> m_languageChanged;
    wxTextCtrl* m_path;
    wxComboBox* m_languages;
    wxStaticText* m_languageLabel;
    wxStaticText* m_projectLabel;
    wxButton* m_openWeb;
};

}  // namespace velmora
