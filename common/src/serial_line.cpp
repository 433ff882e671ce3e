/*
 * Sets up a serial line for raw, non-blocking reads with the given rate, character format and flow
 * control. The settings are first translated to termios flags and refused if a code is unknown,
 * then applied through ISerialLineCalls, which separates the logic from the system calls. Rates
 * without a termios constant take a second step after the other attributes.
 */
#include "common/serial_line.h"

#include <sys/ioctl.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "common/serial_line_rate.h"

namespace velmora {
namespace {

std::optional<speed_t> SpeedOf(uint32_t baudRate) {
    static constexpr std::pair<uint32_t, speed_t> kSpeeds[] = {
        {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},     {4800, B4800},
        {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
        {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const auto& [rate, speed] : kSpeeds) {
        if (rate == baudRate) return speed;
    }
    // No constant is not an error; ConfigureSerialLine then sets the rate as a number.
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

std::optional<tcflag_t> ParityFlags(int parityCode) {
    switch (parityCode) {
    case 0: return 0;
    case 1: return PARENB | PARODD;
    case 2: return PARENB;
    // With CMSPAR the parity bit is constant: mark (1) with PARODD, space (0) without it.
    case 3: return PARENB | PARODD | CMSPAR;
    case 4: return PARENB | CMSPAR;
    default: return std::nullopt;
    }
}

class CSystemSerialLineCalls final : public ISerialLineCalls {
public:
    int GetAttributes(int fd, termios& tio) override { return tcgetattr(fd, &tio); }
    int SetAttributes(int fd, const termios& tio) override { return tcsetattr(fd, TCSANOW, &tio); }
    int ClearModemLines(int fd, int lines) override { return ioctl(fd, TIOCMBIC, &lines); }
    int SetArbitraryRate(int fd, uint32_t baudRate) override {
        if (SetArbitrarySerialRate(fd, baudRate) != 0) return -1;
        // A driver that cannot run at the rate may fall back to another.
        if (SerialLineRate(fd) == baudRate) return 0;
        // Set so that this failure can be read from errno like that of a system call.
        errno = EINVAL;
        return -1;
    }
};

}  // namespace

ISerialLineCalls& SystemSerialLineCalls() {
    static CSystemSerialLineCalls calls;
    return calls;
}

bool ConfigureSerialLine(int fd, const SerialLineSettings& settings, ISerialLineCalls& calls) {
    const auto speed = SpeedOf(settings.baudRate);
    const auto size = CharacterSize(settings.dataBits);
    const auto parity = ParityFlags(settings.parityCode);
    // Everything is checked before the device is touched, so refused settings leave the line as it
    // was.
    if (settings.baudRate == 0 || !size || !parity || settings.stopBitsCode < 0 || settings.stopBitsCode > 2) {
        return false;
    }
    termios tio{};
    if (calls.GetAttributes(fd, tio) != 0) return false;
    // cfmakeraw sets 8 data bits and turns parity off, so it must come before the flags chosen
    // below.
    cfmakeraw(&tio);
    const bool handshake = settings.flowControl == 1;
    // Clearing HUPCL keeps the last close from dropping the modem lines; CLOCAL below makes the
    // line ignore carrier detect.
    tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS | HUPCL);
    tio.c_cflag |= *size | *parity | CLOCAL | CREAD;
    // Codes 1 and 2 both set CSTOPB, as termios has no separate flag for one and a half stop bits.
    if (settings.stopBitsCode != 0) tio.c_cflag |= CSTOPB;
    if (handshake) tio.c_cflag |= CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    if (settings.parityCode != 0) tio.c_iflag |= INPCK;
    // With both at 0 a read returns at once with what has arrived, possibly nothing.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (speed && (cfsetispeed(&tio, *speed) != 0 || cfsetospeed(&tio, *speed) != 0)) return false;
    if (calls.SetAttributes(fd, tio) != 0) return false;
    // This has to follow SetAttributes, which would otherwise write the old rate still held in tio
    // back over it.
    if (!speed && calls.SetArbitraryRate(fd, settings.baudRate) != 0) return false;
    // Under the handshake the line discipline drives RTS itself.
    calls.ClearModemLines(fd, handshake ? TIOCM_DTR : TIOCM_DTR | TIOCM_RTS);
    // The outcome of clearing the modem lines does not count, so a device without them is still
    // configured.
    return true;
}

}  // namespace velmora
