#pragma once
// The sqlcipher command-line tool, run without a shell: the key pragma and the
// SQL go in on standard input, so the key never shows in an argument list.
#include <chrono>
#include <filesystem>
#include <string>

namespace velmora::testing {

// Runs `sqlcipher -batch <database>` with a 5 s busy wait; answers what it
// printed (standard output and error), or "<timed out>".
std::string RunSqlcipherTool(const std::filesystem::path& database, const std::string& key, const std::string& sql,
                             std::chrono::milliseconds limit = std::chrono::seconds(20));

// Upper-case hexadecimal of the bytes, as SQLite's hex() prints them.
std::string HexText(const std::string& bytes);

}  // namespace velmora::testing
