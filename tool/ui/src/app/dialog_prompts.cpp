#include "app/dialog_prompts.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

namespace velmora::tool {
namespace {

constexpr const char* kCaption = "Velmora";
constexpr const char* kProjectFileFilter = "Velmora Files (*.zvp)|*.zvp|All Files (*.*)|*";

wxWindow* TopWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

int Ask(const std::string& text, long style) {
    wxMessageDialog box(TopWindow(), wxString::FromUTF8(text), kCaption, style | wxICON_QUESTION);
    return box.ShowModal();
}

}  // namespace

std::optional<std::filesystem::path> AskProjectPath(wxWindow* parent, bool save) {
    const long style = save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    wxFileDialog dialog(parent, save ? "Save As" : "Open", wxString(), save ? "Untitled.zvp" : "", kProjectFileFilter,
                        style);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    wxString chosen = dialog.GetPath();
    // GTK's chooser answers a path set by the program only once it has loaded
    // the folder; the dialog itself keeps that path.
    if (chosen.empty()) chosen = dialog.wxFileDialogBase::GetPath();
    if (chosen.empty()) return std::nullopt;
    std::filesystem::path path(chosen.utf8_string());
    if (save && !path.has_extension()) path += ".zvp";
    return path;
}

bool CDialogPrompts::AskYesNo(const std::string& question) { return Ask(question, wxYES_NO) == wxID_YES; }

PromptAnswer CDialogPrompts::AskYesNoCancel(const std::string& question) {
    switch (Ask(question, wxYES_NO | wxCANCEL)) {
        case wxID_YES:
            return PromptAnswer::kYes;
        case wxID_NO:
            return PromptAnswer::kNo;
        default:
            return PromptAnswer::kCancel;
    }
}

void CDialogPrompts::ShowMessage(const std::string& text) {
    wxMessageDialog box(TopWindow(), wxString::FromUTF8(text), kCaption, wxOK | wxICON_EXCLAMATION);
    box.ShowModal();
}

std::optional<std::filesystem::path> CDialogPrompts::AskSavePath() { return AskProjectPath(TopWindow(), true); }

}  // namespace velmora::tool
