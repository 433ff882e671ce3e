#pragma once
// Points XDG_CONFIG_HOME at a fresh temporary folder for one test, and gives
// the variable back as it was (set or not) at the end.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

namespace velmora::testing {

class TempConfigHome {
public:
    TempConfigHome() {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) m_old = old;
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-cfg-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
        ::setenv("XDG_CONFIG_HOME", m_path.c_str(), 1);
    }
    ~TempConfigHome() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
        if (m_old)
            ::setenv("XDG_CONFIG_HOME", m_old->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    TempConfigHome(const TempConfigHome&) = delete;
    TempConfigHome& operator=(const TempConfigHome&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::optional<std::string> m_old;
};

}  // namespace velmora::testing
