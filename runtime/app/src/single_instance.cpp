/*
 * Takes an exclusive lock on a file and holds it through the open descriptor, so the lock ends
 * with the process even after a crash.
 */
#include "single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <system_error>

#include "common/profile_store.h"

namespace velmora {

CSingleInstance::CSingleInstance(const std::filesystem::path& lockFile) {
    std::error_code ec;
    std::filesystem::create_directories(lockFile.parent_path(), ec);
    m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // LOCK_NB makes a second instance fail at once instead of waiting for the first to end.
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

CSingleInstance::~CSingleInstance() {
    if (m_fd >= 0) ::close(m_fd);
}

std::string SecondInstanceMessage() {
    return std::string(kRunTimeApplication) + " is running already with the profile " +
           ProfileFilePath(kRunTimeCompany, kRunTimeApplication).string() + "!";
}

}  // namespace velmora
