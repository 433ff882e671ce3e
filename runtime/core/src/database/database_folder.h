#pragma once
// Where DataLog.db and Users.dat lie: the runtime profile value "Folder" of
// section "Database" when it is set, else the program folder.
#include <filesystem>

namespace velmora {

inline constexpr const char* kDatabaseFolderSection = "Database";
inline constexpr const char* kDatabaseFolderName = "Folder";

std::filesystem::path DatabaseFolder();

}  // namespace velmora
