#pragma once
// Empty, keyed databases as the runtime expects to find them.
#include <filesystem>
#include <string>

namespace velmora {

// History queries and deletes select by name and a span of time stamps.
inline constexpr const char* kHistoryIndexName = "TagListNameTime";
inline constexpr const char* kCreateHistoryIndex =
    "CREATE INDEX IF NOT EXISTS TagListNameTime ON TagList (Name, OPCTimeStamp)";

// Creates the file with the table TagList and its index, readable and writable
// by its owner only. 0 on success, else the SQLite code; an existing file keeps
// its rows (answers 0 when it opens with the key) and is made the owner's only.
int CreateHistoryDatabase(const std::filesystem::path& path, const std::string& key);

// The same for the user database and its table USERID, with no user in it.
int CreateUserDatabase(const std::filesystem::path& path, const std::string& key);

}  // namespace velmora
