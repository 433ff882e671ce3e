#pragma once
// Program folder and silent file operations.
#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace velmora {

// Folder of the running program file (from /proc/self/exe).
std::filesystem::path ProgramFolder();

// 1 on success, 0 on failure; never asks or shows anything.
int CopyFileSilent(const std::filesystem::path& source, const std::filesystem::path& destination);
int DeleteFileSilent(const std::filesystem::path& path);

// The whole file; false when it cannot be read or is longer than maxBytes.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes,
                   std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// Writes the bytes to a synced temporary file beside the target, then renames it over the target.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace velmora
