#include "database/database_folder.h"

#include "common/file_ops.h"
#include "common/profile_store.h"
#include "database/sqlite_access.h"

namespace velmora {

namespace {

std::string ConfiguredFolder() { return ReadRunTimeString(kDatabaseFolderSection, kDatabaseFolderName, ""); }

}  // namespace

std::filesystem::path DatabaseFolder() {
    const std::string folder = ConfiguredFolder();
    return folder.empty() ? ProgramFolder() : std::filesystem::path(folder);
}

void CreateMissingDatabases(CSqliteAccess& database) {
    if (!ConfiguredFolder().empty()) database.CreateMissingFiles();
}

}  // namespace velmora
