#pragma once
// A temporary folder with keyed databases, the sqlcipher command-line tool and a log catcher.
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmora::testing {

inline constexpr const char* kTestKey = "k3v9p2m6";

class DbFolder {
public:
    DbFolder();
    ~DbFolder();
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path File(const char* name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Runs SQL through `sqlcipher -batch` with the key and a busy wait; answers its
// standard output (empty when the tool did not finish in time).
std::string RunSqlcipher(const std::filesystem::path& database, const std::string& key, const std::string& sql);

class LogCatcher {
public:
    LogCatcher();
    ~LogCatcher();
    std::vector<std::string> Lines();
    bool Contains(const std::string& part);

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

}  // namespace velmora::testing
