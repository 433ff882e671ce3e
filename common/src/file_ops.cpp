/*
 * Wraps file operations so that file-system errors come back as a result value instead of an
 * exception.
 */
#include "common/file_ops.h"

#include <fstream>
#include <system_error>

#include "common/staged_file.h"

namespace velmora {

std::filesystem::path ProgramFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable link the working directory stands in for the program's folder.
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
    // remove also gives false, with no error, when nothing was there, so a missing file counts as
    // not deleted.
    return std::filesystem::remove(path, ec) && !ec ? 1 : 0;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::size_t maxBytes) {
    // Opened at its end so that tellg gives the size, which is checked against maxBytes before the
    // buffer grows.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uintmax_t>(size) > maxBytes) return false;
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(bytes.data(), size));
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    CStagedFile file;
    return file.Stage(path, bytes) && file.Commit();
}

}  // namespace velmora
