#pragma once
// A program folder of the test's own holding a copy of the runtime program,
// its library and a driver plug-in (hard links where the file system
// allows), so that a
// runtime started from it is told apart from every other test's runtime by
// its program file.
#include <filesystem>
#include <system_error>

#include "support/temp_folder.h"

namespace velmora::tool::testing {

class OwnProgramFolder {
public:
    OwnProgramFolder() {
        const std::filesystem::path bin = VELMORA_BIN_DIR;
        std::filesystem::create_directories(m_folder / "Plugin");
        for (const char* file : {"VelmoraRunTime", "libslavekit.so", "Plugin/netmbap.so"}) {
            std::error_code ec;
            std::filesystem::create_hard_link(bin / file, m_folder / file, ec);
            if (ec) std::filesystem::copy_file(bin / file, m_folder / file);
        }
    }
    const std::filesystem::path& Path() const { return m_folder.Path(); }
    std::filesystem::path Program() const { return m_folder / "VelmoraRunTime"; }

private:
    TempFolder m_folder;
};

}  // namespace velmora::tool::testing
