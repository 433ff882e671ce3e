#pragma once
// The folder of the stored project (Accepter.xml) and of uploaded plug-ins and
// protocol descriptions: the runtime profile value [Upload] Folder.
#include <filesystem>

namespace velmora {

inline constexpr const char* kUploadSection = "Upload";
inline constexpr const char* kUploadFolderSetting = "Folder";

// The setting, read anew; the program folder when it is empty.
std::filesystem::path UploadFolder(const std::filesystem::path& programFolder);

}  // namespace velmora
