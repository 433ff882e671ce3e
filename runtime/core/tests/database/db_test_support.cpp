/*
 * Backs the database tests with a temporary folder deleted along with its object, a reading of the
 * keyed files through the command-line tool, and a log sink that keeps lines under a mutex, so
 * other threads may log while a test reads.
 */
#include "db_test_support.h"

#include <stdlib.h>

#include "common/run_log.h"
#include "support/sqlcipher_tool.h"

namespace velmora::testing {

DbFolder::DbFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-db-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    setenv("XDG_CONFIG_HOME", (m_path / "config").c_str(), 1);
}

DbFolder::~DbFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string RunSqlcipher(const std::filesystem::path& database, const std::string& key, const std::string& sql) {
    return RunSqlcipherTool(database, key, sql).out;
}

LogCatcher::LogCatcher() {
    SetRunLogSink([this](int, const std::string& text) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(text);
    });
}

// The sink captured this, so it is replaced before the mutex and the lines are destroyed.
LogCatcher::~LogCatcher() { SetRunLogSink({}); }

std::vector<std::string> LogCatcher::Lines() {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool LogCatcher::Contains(const std::string& part) {
    for (const std::string& line : Lines()) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

}  // namespace velmora::testing
