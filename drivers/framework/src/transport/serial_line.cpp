/*
 * Opens a serial port for one user at a time and passes its settings on to the shared
 * configuration routine. Opening sets no line parameters, so a caller opens first and configures
 * next.
 */
#include "transport/serial_line.h"

#include <fcntl.h>

#include <cerrno>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "common/serial_line.h"
#include "transport/reply_collector.h"

namespace velmora::drivers {

int OpenSerialLine(const std::string& path, int& error) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::ioctl(fd, TIOCEXCL) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The error number is saved before the close, which could overwrite errno; CloseDescriptor
        // then sets fd to -1, which the return below passes on as the failure.
        error = errno;
        CloseDescriptor(fd);
    }
    return fd;
}

bool ConfigureSerialLine(int fd, const SerialSettings& settings) {
    return velmora::ConfigureSerialLine(fd, {settings.baudRate, settings.dataBits, settings.stopBitsCode,
                                             settings.parityCode, settings.flowControl});
}

}  // namespace velmora::drivers
