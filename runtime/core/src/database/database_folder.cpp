/*
 * Finds the database folder and prepares a configured one. CreateMissingDatabases creates files
 * only after EnsureFolder has confirmed the directory; when that fails, the reason is logged and
 * no database is created.
 */
#include "database/database_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/file_ops.h"
#include "common/profile_store.h"
#include "common/run_log.h"
#include "database/sqlite_access.h"

namespace velmora {

namespace {

std::string ConfiguredFolder() { return ReadRunTimeString(kDatabaseFolderSection, kDatabaseFolderName, ""); }

// Creates the folder and the parents it lacks, each for its owner only; logs
// what it did. False (logged with the system's reason) when it cannot.
bool EnsureFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    std::vector<std::filesystem::path> missing;
    // Climbs to the nearest existing parent: for /data/a/b with only /data present, it collects b,
    // then a.
    for (std::filesystem::path at = folder; !at.empty() && !std::filesystem::exists(at, error) && !error;
         at = at.parent_path()) {
        missing.push_back(at);
        // The root is its own parent, so without this stop the climb would not end there.
        if (at == at.parent_path()) break;
    }
    // mkdir makes one level at a time, so the outermost folder goes first.
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
        // EEXIST is accepted because the folder may have appeared since the climb. If the name
        // belongs to a plain file, the directory check below fails.
        if (::mkdir(at->c_str(), 0700) != 0 && errno != EEXIST) {
            LogRunEvent(kLogError, "Cannot create the database folder " + folder.string() + ": " + std::strerror(errno));
            return false;
        }
    }
    if (!std::filesystem::is_directory(folder, error)) {
        // A path that exists but is no directory sets no system error, hence ENOTDIR.
        LogRunEvent(kLogError, "Cannot create the database folder " + folder.string() + ": " +
                                   std::strerror(error ? error.value() : ENOTDIR));
        return false;
    }
    LogRunEvent(kLogInfo, "Created the database folder " + folder.string());
    return true;
}

}  // namespace

std::filesystem::path DatabaseFolder() {
    const std::string folder = ConfiguredFolder();
    return folder.empty() ? ProgramFolder() : std::filesystem::path(folder);
}

void CreateMissingDatabases(CSqliteAccess& database) {
    const std::string folder = ConfiguredFolder();
    if (!folder.empty() && EnsureFolder(folder)) database.CreateMissingFiles();
}

}  // namespace velmora
