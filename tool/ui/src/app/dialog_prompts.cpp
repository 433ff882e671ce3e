/*
 * Puts the document's questions to the user as modal boxes over the application's top window and
 * turns the button pressed into the document's own answer types.
 */
#include "app/dialog_prompts.h"

#include <wx/app.h>

#include "app/file_dialogs.h"
#include "app/message_box.h"

namespace velmora::tool {
namespace {

constexpr const char* kCaption = "Velmora";

// Null while no application object exists; the box then has no parent.
wxWindow* TopWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

int Ask(const std::string& text, long style) {
    return UiMessageBox(wxString::FromUTF8(text), kCaption, style | wxICON_QUESTION, TopWindow());
}

}  // namespace

bool CDialogPrompts::AskYesNo(const std::string& question) { return Ask(question, wxYES_NO) == wxYES; }

PromptAnswer CDialogPrompts::AskYesNoCancel(const std::string& question) {
    switch (Ask(question, wxYES_NO | wxCANCEL)) {
        case wxYES:
            return PromptAnswer::kYes;
        case wxNO:
            return PromptAnswer::kNo;
        // Whatever is neither Yes nor No counts as Cancel, so an unclear answer does not pass for
        // consent.
        default:
            return PromptAnswer::kCancel;
    }
}

void CDialogPrompts::ShowMessage(const std::string& text) {
    UiMessageBox(wxString::FromUTF8(text), kCaption, wxOK | wxICON_EXCLAMATION, TopWindow());
}

std::optional<std::filesystem::path> CDialogPrompts::AskSavePath() { return AskProjectPath(TopWindow(), true); }

}  // namespace velmora::tool
