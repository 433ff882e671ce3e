#pragma once
// The saved event log: UTF-16 little-endian text with the byte-order mark
// FF FE, one "date,time,text" line ending in CR LF per shown line.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::tool {

// False when the file cannot be written.
bool WriteUtf16Lines(const std::filesystem::path& path, const std::vector<std::string>& lines);
// The lines of a UTF-16 file with a byte-order mark, without their line ends;
// nothing when the file cannot be read or has no mark.
std::optional<std::vector<std::string>> ReadUtf16Lines(const std::filesystem::path& path);

}  // namespace velmora::tool
