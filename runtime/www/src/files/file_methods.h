#pragma once
// The web methods "upload" (a file into the runtime's folders, after which the
// runtime ends) and "download" (the stored project, as an attachment under its
// own name). Both need a login.
#include <functional>
#include <string>
#include <string_view>

#include "files/upload_target.h"
#include "manager/upload_folder.h"
#include "users/web_login.h"
#include "web/form_table.h"

namespace velmora::www {

struct FileMethodHooks {
    // Stops the runtime before a stored file replaces what it uses.
    std::function<void()> stopRunTime;
    // Ends the program through the quit path once the file is stored and every
    // upload under way has answered.
    std::function<void()> quit;
};

// Runtime profile value of the upload, in the section of the upload folder.
inline constexpr const char* kPluginUploadSetting = "Plugins";

// The folders from the runtime profile: Upload/Folder (default the program
// folder), the database folder, and Upload/Plugins (0 switches plug-in upload off).
UploadFolders ReadUploadFolders();

// Folders are read from the profile at every request.
void DefineFileMethods(CFormTable& forms, CWebLogin& login, FileMethodHooks hooks,
                       std::function<UploadFolders()> folders = &ReadUploadFolders);

}  // namespace velmora::www
