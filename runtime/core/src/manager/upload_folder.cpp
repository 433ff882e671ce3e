/*
 * Looks up the upload folder in the runtime profile on every call, so nothing here caches the
 * setting.
 */
#include "manager/upload_folder.h"

#include "common/profile_store.h"

namespace velmora {

std::filesystem::path UploadFolder(const std::filesystem::path& programFolder) {
    const std::string folder = ReadRunTimeString(kUploadSection, kUploadFolderSetting, "");
    return folder.empty() ? programFolder : std::filesystem::path(folder);
}

}  // namespace velmora
