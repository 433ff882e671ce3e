#include "db_test_support.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "common/run_log.h"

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
    const std::filesystem::path script = database.parent_path() / "script.sql";
    {
        std::ofstream out(script);
        out << "PRAGMA key = '" << key << "';\n" << sql << "\n";
    }
    const std::string command = "sqlcipher -batch '" + database.string() + "' < '" + script.string() + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    std::array<char, 4096> buffer{};
    size_t count = 0;
    while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), count);
    pclose(pipe);
    std::filesystem::remove(script);
    return output;
}

void CreateUserDatabase(const std::filesystem::path& path, const std::string& key) {
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    ASSERT_EQ(SQLITE_OK, sqlite3_key(db, key.data(), static_cast<int>(key.size())));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db,
                                      "CREATE TABLE USERID (USERNAME TEXT, PASSWORD TEXT, PURVIEW TEXT, "
                                      "LOGINDATE TEXT, LOGINTIME TEXT)",
                                      nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

LogCatcher::LogCatcher() {
    SetRunLogSink([this](int, const std::string& text) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(text);
    });
}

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
