/*
 * Turns a serial port name into a device path. A name that starts with a slash is already a path;
 * a COM name is looked up in the run-time profile and otherwise mapped to a /dev/ttyS device.
 */
#include "common/serial_port_name.h"

#include "common/number_text.h"
#include "common/profile_store.h"

namespace velmora {
namespace {

// "COM5", "COM5:", "\\.\COM12" (any letter case) give the port number.
std::optional<int> ComPortNumber(std::string_view name) {
    constexpr std::string_view kDevicePrefix = "\\\\.\\";
    if (name.substr(0, kDevicePrefix.size()) == kDevicePrefix) name.remove_prefix(kDevicePrefix.size());
    if (name.size() < 4) return std::nullopt;
    for (size_t i = 0; i < 3; ++i) {
        // Setting bit 0x20 lowers an ASCII letter: 'C' (0x43) becomes 'c' (0x63).
        if ((name[i] | 0x20) != "com"[i]) return std::nullopt;
    }
    name.remove_prefix(3);
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    // At most three digits are accepted, and 0 is refused below, so the number lies between 1 and
    // 999.
    if (name.empty() || name.size() > 3) return std::nullopt;
    for (char c : name) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const auto number = ParseInteger(name);
    if (!number || *number < 1) return std::nullopt;
    return static_cast<int>(*number);
}

}  // namespace

std::optional<std::string> ResolveSerialPortName(std::string_view name) {
    if (!name.empty() && name.front() == '/') return std::string(name);
    const auto number = ComPortNumber(name);
    if (!number) return std::nullopt;
    const std::string key = "COM" + std::to_string(*number);
    std::string mapped = ReadRunTimeString("Serial Ports", key, "");
    // A mapping counts only if it is an absolute path. Without one, COM5 becomes /dev/ttyS4,
    // because ttyS numbers start at 0.
    if (!mapped.empty() && mapped.front() == '/') return mapped;
    return "/dev/ttyS" + std::to_string(*number - 1);
}

}  // namespace velmora
