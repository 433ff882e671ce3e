/*
 * Replaces a file in two steps: Stage writes the new content to a hidden temporary file, and
 * Commit renames it over the target. Until then the target is untouched, and Discard or the
 * destructor removes the temporary file. A non-empty m_temp means that a staged file is waiting.
 */
#include "common/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace velmora {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        // write may accept only part of the bytes; the loop continues with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Flushes the folder entry so that the rename itself survives a power loss. Errors are ignored
// because the rename has already taken place.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

CStagedFile::~CStagedFile() { Discard(); }

bool CStagedFile::Stage(const std::filesystem::path& target, std::string_view bytes, mode_t mode) {
    Discard();
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    // The temporary file shares the target's folder because a rename cannot cross file systems.
    // mkostemp fills in the X's in place, so pattern then holds the real name.
    std::string pattern = (target.parent_path() / hidden).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    m_temp = pattern;
    m_target = target;
    // mkostemp creates the file for its owner only, hence the fchmod. The fsync comes before the
    // rename so that a crash cannot leave the target name with incomplete content.
    const bool written = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed) return true;
    Discard();
    return false;
}

bool CStagedFile::Commit() {
    if (m_temp.empty()) return false;
    std::error_code ec;
    std::filesystem::rename(m_temp, m_target, ec);
    if (ec) {
        Discard();
        return false;
    }
    m_temp.clear();
    SyncFolder(m_target.parent_path());
    return true;
}

void CStagedFile::Discard() {
    if (m_temp.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(m_temp, ignored);
    m_temp.clear();
}

}  // namespace velmora
