/*
 * Picks the project to open at start by trying the sources in turn and stopping at the first that
 * gives one. Only a command-line file is marked as named, and it is returned without a check that
 * it exists.
 */
#include "app/start_project.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "document/recent_files.h"

namespace velmora::tool {
namespace {

// Compared with case, so "PLANT.ZVP" is not found.
constexpr const char* kProjectExtension = ".zvp";

std::optional<std::filesystem::path> FirstProjectIn(const std::filesystem::path& folder) {
    std::error_code error;
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == kProjectExtension && entry.is_regular_file(error)) found.push_back(entry.path());
    }
    if (found.empty()) return std::nullopt;
    // Directory order is unspecified; taking the smallest path makes the choice repeatable.
    return *std::min_element(found.begin(), found.end());
}

}  // namespace

std::optional<StartProject> ChooseStartProject(const std::filesystem::path& programFolder,
                                               const std::filesystem::path& commandLineFile) {
    // Absolute: the recent-file list tells the runtime, in another folder, where it is.
    if (!commandLineFile.empty()) return StartProject{std::filesystem::absolute(commandLineFile).lexically_normal(), true};
    const std::vector<std::string> recent = ReadRecentFiles();
    std::error_code error;
    // Only the first entry is tried: if that file is gone, later recent files are passed over for
    // the program folder.
    if (!recent.empty() && std::filesystem::is_regular_file(recent.front(), error))
        return StartProject{recent.front(), false};
    if (auto inFolder = FirstProjectIn(programFolder)) return StartProject{*inFolder, false};
    return std::nullopt;
}

}  // namespace velmora::tool
