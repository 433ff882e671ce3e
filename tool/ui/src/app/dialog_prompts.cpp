#include "app/dialog_prompts.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "app/file_dialogs.h"

namespace velmora::tool {
namespace {

constexpr const char* kCaption = "Velmora";

wxWindow* TopWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

int Ask(const std::string& text, long style) {
    wxMessageDialog box(TopWindow(), wxString::FromUTF8(text), kCaption, style | wxICON_QUESTION);
    return box.ShowModal();
}

}  // namespace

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
