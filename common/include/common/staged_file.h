#pragma once
// A file replaced in two steps: the new bytes go to a unique temporary file
// beside the target and are synced to disk; Commit renames it over the target.
// A staged file that is never committed is removed.
#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace velmora {

class CStagedFile {
public:
    CStagedFile() = default;
    ~CStagedFile();
    CStagedFile(const CStagedFile&) = delete;
    CStagedFile& operator=(const CStagedFile&) = delete;

    // False when the temporary file cannot be created, written or synced
    // (the folder is missing, the disk is full, no write permission). The
    // file gets `mode` (readable by all unless told).
    bool Stage(const std::filesystem::path& target, std::string_view bytes, mode_t mode = 0644);
    // Renames the staged file over the target and syncs the folder.
    bool Commit();

private:
    void Discard();

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
};

}  // namespace velmora
