/*
 * Sets and reads serial rates as plain numbers through Linux's termios2; it stands apart because
 * asm/termbits.h clashes with the C library's termios.h.
 */
#include "common/serial_line_rate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace velmora {

int SetArbitrarySerialRate(int fd, uint32_t baudRate) {
    termios2 tio{};
    if (ioctl(fd, TCGETS2, &tio) != 0) return -1;
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    // BOTHER in the output and input rate fields tells the kernel to use the numbers below.
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = baudRate;
    tio.c_ospeed = baudRate;
    return ioctl(fd, TCSETS2, &tio);
}

uint32_t SerialLineRate(int fd) {
    termios2 tio{};
    // 0 reports failure.
    return ioctl(fd, TCGETS2, &tio) == 0 ? tio.c_ospeed : 0;
}

}  // namespace velmora
