#include "common/file_ops.h"

#include <system_error>

#include "common/staged_file.h"

namespace velmora {

std::filesystem::path ProgramFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

int CopyFileSilent(const std::filesystem::path& source, const std::filesystem::path& destination) {
    std::error_code ec;
    std::filesystem::copy_file(source, destination, std::filesystem::copy_options::overwrite_existing, ec);
    return ec ? 0 : 1;
}

int DeleteFileSilent(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::remove(path, ec) && !ec ? 1 : 0;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    CStagedFile file;
    return file.Stage(path, bytes) && file.Commit();
}

}  // namespace velmora
