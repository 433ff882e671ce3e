#include "app/file_dialogs.h"

#include <wx/filedlg.h>

#include "app/ui_strings.h"

namespace velmora::tool {

std::optional<std::filesystem::path> AskFilePath(wxWindow* parent, const FileDialogRequest& request) {
    const long style = request.save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    wxFileDialog dialog(parent, request.title, request.defaultFolder, request.defaultFile, request.filter, style);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    wxString chosen = dialog.GetPath();
    // GTK's chooser answers a path set by the program only once it has loaded
    // the folder; the dialog itself keeps that path.
    if (chosen.empty()) chosen = dialog.wxFileDialogBase::GetPath();
    if (chosen.empty()) return std::nullopt;
    return std::filesystem::path(chosen.utf8_string());
}

std::optional<std::filesystem::path> AskProjectPath(wxWindow* parent, bool save) {
    FileDialogRequest request{UiLabel(save ? "Save As" : "Open"), UiLabel("Velmora Files (*.zvp)|*.zvp|All Files (*.*)|*"),
                              save ? "Untitled.zvp" : "", wxString(), save};
    std::optional<std::filesystem::path> path = AskFilePath(parent, request);
    if (path && save && !path->has_extension()) *path += ".zvp";
    return path;
}

}  // namespace velmora::tool
