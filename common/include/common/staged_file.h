#pragma once
// A file replaced in two steps: the new bytes go to a unique temporary file
// beside the target and are synced to disk; Commit renames it over the target.
// A staged file that is never committed is removed.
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
    // (the folder is missing, the disk is full, no write permission).
    bool Stage(const std::filesystem::path& target, std::string_view bytes);
    // Renames the staged file over the target and syncs the folder.
    bool Commit();

private:
    void Discard();

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
};

}  // namespace velmora
