#pragma once
// Points XDG_CONFIG_HOME at a fresh temporary folder for one test.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace velmora::testing {

class TempConfigHome {
public:
    TempConfigHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-cfg-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
        ::setenv("XDG_CONFIG_HOME", m_path.c_str(), 1);
    }
    ~TempConfigHome() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace velmora::testing
