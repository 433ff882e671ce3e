#pragma once
// An empty, keyed history database as the runtime expects to find it.
#include <filesystem>
#include <string>

namespace velmora {

// Creates the file with the table TagList. 0 on success, else the SQLite code;
// an existing file is left as it is (answers 0 when it opens with the key).
int CreateHistoryDatabase(const std::filesystem::path& path, const std::string& key);

}  // namespace velmora
