#pragma once
// The tool's recent-file list in the profile (section "Recent File List",
// File1 the newest of four), through which the runtime finds the project.
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::tool {

inline constexpr int kRecentFileCount = 4;

std::vector<std::string> ReadRecentFiles();
// The path becomes File1; the others move down, without repeats.
bool WriteRecentFile(const std::filesystem::path& path);

}  // namespace velmora::tool
