#pragma once
// Lists the entries of a folder whose names match a wildcard mask ("*" any
// run of characters, "?" one character, letters compared without regard to case).
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/path_parts.h"

namespace velmora::tool {

bool MatchesWildcard(std::string_view name, std::string_view mask);

class CFileSearch {
public:
    // Appends the path of every matching entry of the folder in the order the
    // system lists them, a folder with a trailing "/"; with recurse, the
    // subfolders are searched too (links are not followed). Earlier results
    // stay. Returns the number of results.
    std::size_t FindFiles(const std::filesystem::path& folder, std::string_view mask, bool recurse);

    std::size_t GetCount() const { return m_results.size(); }
    // The parts of the empty path for an index out of range.
    CPathParts GetResult(std::size_t index) const;

private:
    std::vector<std::string> m_results;
};

}  // namespace velmora::tool
