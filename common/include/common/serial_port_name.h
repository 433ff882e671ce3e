#pragma once
// Serial port names "COM%d:" and "\\.\COM%d" resolve through the runtime profile
// section "Serial Ports" (COM5=/dev/ttyUSB0), else to /dev/ttyS<n-1>; a name that
// starts with "/" is used as it is.
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Empty optional for a name that is neither a COM name nor an absolute path.
std::optional<std::string> ResolveSerialPortName(std::string_view name);

}  // namespace velmora
