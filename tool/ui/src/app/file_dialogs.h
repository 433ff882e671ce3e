#pragma once
// File dialogs that answer a path.
#include <wx/string.h>

#include <filesystem>
#include <optional>

class wxWindow;

namespace velmora::tool {

struct FileDialogRequest {
    wxString title;
    wxString filter;
    wxString defaultFile;
    wxString defaultFolder;
    bool save = false;  // save (asks before overwriting) or open (the file must exist)
};

// The chosen path; none when cancelled.
std::optional<std::filesystem::path> AskFilePath(wxWindow* parent, const FileDialogRequest& request);

// A project file to open or to save to (".zvp" added when the name has no extension).
std::optional<std::filesystem::path> AskProjectPath(wxWindow* parent, bool save);

}  // namespace velmora::tool
