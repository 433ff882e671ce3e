/*
 * Opens a pseudo-terminal pair in raw mode, keeps both descriptors until destruction and leaves
 * them at -1 if opening fails.
 */
#include "support/pty_pair.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace velmora::drivers::testing {

CPtyPair::CPtyPair() {
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // Raw mode stops the terminal from echoing, translating or line-buffering bytes, which would
    // corrupt binary frames.
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_slavePath = name;
}

CPtyPair::~CPtyPair() {
    if (m_master >= 0) ::close(m_master);
    if (m_slave >= 0) ::close(m_slave);
}

size_t CPtyPair::SlavePending() const {
    int pending = 0;
    return ::ioctl(m_slave, FIONREAD, &pending) == 0 && pending > 0 ? static_cast<size_t>(pending) : 0;
}

}  // namespace velmora::drivers::testing
