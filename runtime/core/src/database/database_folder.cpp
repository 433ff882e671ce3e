#include "database/database_folder.h"

#include "common/file_ops.h"
#include "common/profile_store.h"

namespace velmora {

std::filesystem::path DatabaseFolder() {
    const std::string folder = ReadRunTimeString(kDatabaseFolderSection, kDatabaseFolderName, "");
    return folder.empty() ? ProgramFolder() : std::filesystem::path(folder);
}

}  // namespace velmora
