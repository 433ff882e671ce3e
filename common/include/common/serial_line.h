#pragma once
// Line settings of a serial port through termios: raw mode, the Win32 codes of
// a port's settings, no hang-up on close, and the modem lines the way a
// Windows port state leaves them (DTR off; RTS off unless it does the RTS/CTS
// handshake). The system calls go through a seam that tests record.
#include <termios.h>

#include <cstdint>

namespace velmora {

struct SerialLineSettings {
    uint32_t baudRate = 9600;
    int dataBits = 8;
    int stopBitsCode = 0;  // 0 one, 1 one and a half (two here), 2 two
    int parityCode = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int flowControl = 0;   // 1 RTS/CTS handshake, anything else none
};

// The calls a line set-up makes; each answers as the system call does (0 or -1).
class ISerialLineCalls {
public:
    virtual ~ISerialLineCalls() = default;
    virtual int GetAttributes(int fd, termios& tio) = 0;
    virtual int SetAttributes(int fd, const termios& tio) = 0;
    // Lowers the modem lines of the mask (TIOCM_DTR, TIOCM_RTS).
    virtual int ClearModemLines(int fd, int lines) = 0;
    // Sets a rate that has no termios constant; -1 also when the line then runs at another rate.
    virtual int SetArbitraryRate(int fd, uint32_t baudRate) = 0;
};

ISerialLineCalls& SystemSerialLineCalls();

// False when the port refuses the attributes or the rate, or a setting has no
// termios form. Any rate above 0 is tried: one without a termios constant is
// set after the attributes. A port without modem lines (a pty) refusing to
// lower them is no failure.
bool ConfigureSerialLine(int fd, const SerialLineSettings& settings,
                         ISerialLineCalls& calls = SystemSerialLineCalls());

}  // namespace velmora
