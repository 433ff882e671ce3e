#pragma once
// The web methods "upload" (a file into the runtime's folders, after which the
// runtime ends) and "download" (the stored project). Both need a login.
#include <functional>
#include <string>
#include <string_view>

#include "files/upload_target.h"
#include "users/web_login.h"
#include "web/form_table.h"

namespace velmora::www {

struct FileMethodHooks {
    // Stops the runtime before a stored file replaces what it uses.
    std::function<void()> stopRunTime;
    // Ends the program through the quit path once the file is stored.
    std::function<void()> quit;
};

// Runtime profile section and values of the upload.
inline constexpr const char* kUploadSection = "Upload";
inline constexpr const char* kUploadFolderSetting = "Folder";
inline constexpr const char* kPluginUploadSetting = "Plugins";

// The folders from the runtime profile: Upload/Folder (default the program
// folder), the database folder, and Upload/Plugins (0 switches plug-in upload off).
UploadFolders ReadUploadFolders();

// The attachment name of a download: the query text without control
// characters, at most 200 bytes, "Accepter.xml" when that leaves nothing.
std::string DownloadFileName(std::string_view query);

// Folders are read from the profile at every request.
void DefineFileMethods(CFormTable& forms, CWebLogin& login, FileMethodHooks hooks,
                       std::function<UploadFolders()> folders = &ReadUploadFolders);

}  // namespace velmora::www
