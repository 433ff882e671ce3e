#pragma once
// Line rates through the kernel's arbitrary-rate interface, for the rates that
// have no termios constant (56000 baud, say). Free of <termios.h>: the kernel's
// header it needs cannot share a file with it.
#include <cstdint>

namespace velmora {

// Sets both directions of the open line to the rate; 0, or -1 with errno set.
int SetArbitrarySerialRate(int fd, uint32_t baudRate);
// The output rate of the open line in baud; 0 when it cannot be read.
uint32_t SerialLineRate(int fd);

}  // namespace velmora
