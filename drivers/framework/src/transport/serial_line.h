#pragma once
// Opening and configuring a serial line with termios.
#include <optional>
#include <string>

#include "framework/transport.h"

namespace velmora::drivers {

// Opens the resolved port for exclusive use (non-blocking); -1 on failure,
// with the error number in `error`.
int OpenSerialLine(const std::string& path, int& error);

// Raw mode with the channel's baud rate, data bits, parity, stop bits and
// RTS/CTS flow control, DTR off and RTS off without the handshake; false when
// the line refuses a setting.
bool ConfigureSerialLine(int fd, const SerialSettings& settings);

}  // namespace velmora::drivers
