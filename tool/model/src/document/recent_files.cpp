/*
 * Keeps the recent files as numbered profile entries. An update reads the whole list, reorders it
 * in memory and writes it back entry by entry.
 */
#include "document/recent_files.h"

#include <algorithm>

#include "common/profile_store.h"

namespace velmora::tool {
namespace {

constexpr const char* kSection = "Recent File List";

std::string EntryName(int index) { return "File" + std::to_string(index + 1); }

}  // namespace

std::vector<std::string> ReadRecentFiles() {
    std::vector<std::string> files;
    for (int i = 0; i < kRecentFileCount; ++i) {
        std::string file = ReadRegString(kToolCompany, kToolApplication, kSection, EntryName(i), "");
        if (!file.empty()) files.push_back(std::move(file));
    }
    return files;
}

bool WriteRecentFile(const std::filesystem::path& path) {
    std::vector<std::string> files = ReadRecentFiles();
    const std::string newest = path.string();
    // The comparison is of exact text, so a path spelled in another way stays as a separate entry.
    std::erase(files, newest);
    files.insert(files.begin(), newest);
    bool written = true;
    // With four stored paths and a fifth put in front, only the first four are written and the
    // oldest drops out.
    for (int i = 0; i < kRecentFileCount; ++i) {
        if (i < static_cast<int>(files.size())) {
            // The &= does not short-circuit, so later entries are still written after one fails.
            written &= WriteRegString(kToolCompany, kToolApplication, kSection, EntryName(i), files[i]) == 1;
        }
    }
    return written;
}

}  // namespace velmora::tool
