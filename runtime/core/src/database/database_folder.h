#pragma once
// Where DataLog.db and Users.dat lie: the runtime profile value "Folder" of
// section "Database" when it is set, else the program folder.
#include <filesystem>

namespace velmora {

class CSqliteAccess;

inline constexpr const char* kDatabaseFolderSection = "Database";
inline constexpr const char* kDatabaseFolderName = "Folder";

std::filesystem::path DatabaseFolder();

// A folder set in the profile gets the databases it lacks, empty and keyed (the
// program folder holds the delivered ones).
void CreateMissingDatabases(CSqliteAccess& database);

}  // namespace velmora
