#include "transport/serial_line.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

#include "transport/reply_collector.h"

namespace velmora::drivers {
namespace {

std::optional<speed_t> SpeedOf(uint32_t baud) {
    static constexpr std::pair<uint32_t, speed_t> kSpeeds[] = {
        {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},     {4800, B4800},
        {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
        {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const auto& [rate, speed] : kSpeeds)
        if (rate == baud) return speed;
    return std::nullopt;
}

std::optional<tcflag_t> CharacterSize(int dataBits) {
    switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    case 8: return CS8;
    default: return std::nullopt;
    }
}

}  // namespace

int OpenSerialLine(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::ioctl(fd, TIOCEXCL) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) CloseDescriptor(fd);
    return fd;
}

bool ConfigureSerialLine(int fd, const SerialSettings& settings) {
    const auto speed = SpeedOf(settings.baudRate);
    const auto size = CharacterSize(settings.dataBits);
    if (!speed || !size || settings.parityCode < 0 || settings.parityCode > 2) return false;
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return false;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | *size;
    if (settings.parityCode != 0) {
        tio.c_cflag |= PARENB | (settings.parityCode == 1 ? PARODD : 0);
        tio.c_iflag |= INPCK;
    }
    if (settings.stopBitsCode != 0) tio.c_cflag |= CSTOPB;
    if (settings.flowControl == 1) tio.c_cflag |= CRTSCTS;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, *speed) != 0 || ::cfsetospeed(&tio, *speed) != 0) return false;
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace velmora::drivers
