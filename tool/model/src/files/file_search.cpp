/*
 * Compares names with wildcard masks and gathers the matching entries of a folder, or of a whole
 * tree, as path strings. FindFiles calls itself for subfolders, and all levels append to the same
 * result list.
 */
#include "files/file_search.h"

#include <system_error>

#include "common/ascii_case.h"

namespace velmora::tool {

bool MatchesWildcard(std::string_view name, std::string_view mask) {
    // Greedy match with one backtrack point: the last "*" seen.
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t starMask = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || UpperAscii(mask[m]) == UpperAscii(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            // Lets the last star take one more character and retries the mask behind it. With
            // "a.b.csv" and "*.csv" the first "." matches but "b" is not "c", so the star grows
            // until it covers "a.b".
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    // Once the name is used up, only stars may be left in the mask.
    return m == mask.size();
}

std::size_t CFileSearch::FindFiles(const std::filesystem::path& folder, std::string_view mask, bool recurse) {
    std::error_code ec;
    // The error code keeps the iterator from throwing; a folder that cannot be opened or read on
    // ends its listing quietly, and earlier results stay.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::directory_entry& entry = *it;
        std::error_code typeError;
        const bool isFolder = entry.is_directory(typeError);
        if (MatchesWildcard(entry.path().filename().string(), mask)) {
            m_results.push_back(entry.path().string() + (isFolder ? "/" : ""));
        }
        // A subfolder is searched even if its own name does not match. is_directory follows links,
        // hence the separate test, without which a link to a parent folder would lead in circles.
        if (recurse && isFolder && !entry.is_symlink(typeError)) FindFiles(entry.path(), mask, true);
    }
    return m_results.size();
}

CPathParts CFileSearch::GetResult(std::size_t index) const {
    return index < m_results.size() ? CPathParts(m_results[index]) : CPathParts();
}

}  // namespace velmora::tool
