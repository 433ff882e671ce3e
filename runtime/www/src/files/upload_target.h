#pragma once
// Where an uploaded file is stored, by the extension of its name: a project
// ("zvp") as Accepter.xml, a driver plug-in ("so", or "dll" as older tools name
// it) in Plugin, a protocol description ("xml") in Protocol, a data file ("dat")
// beside the databases. Only the last component of the sent name is used.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::www {

inline constexpr const char* kStoredProjectName = "Accepter.xml";

struct UploadFolders {
    std::filesystem::path files;     // Accepter.xml, Plugin/ and Protocol/
    std::filesystem::path database;  // data files
    bool pluginsAllowed = true;
};

struct UploadTarget {
    std::filesystem::path path;
    bool isPlugin = false;
    bool needsAdministrator = false;
    bool ownerOnly = false;  // readable by the runtime's user only (data files hold password hashes)
};

// The sent name reduced to what follows its last "/" or "\"; none when that is
// empty, "." or "..", holds ":" or a control character, is not UTF-8 or is
// longer than 255 bytes.
std::optional<std::string> StoredFileName(std::string_view sentName);

// None for a name whose extension is none of the four.
std::optional<UploadTarget> UploadTargetFor(const std::string& storedName, const UploadFolders& folders);

}  // namespace velmora::www
