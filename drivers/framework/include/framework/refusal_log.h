#pragma once
// A device's exception replies as log lines: each packet's refusal is logged
// once until its exception code changes or the packet reads again.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace velmora::drivers {

// "exception 2, illegal data address".
std::string ExceptionText(uint8_t code);

class CRefusalLog {
public:
    // The line to log for a read the device refused; empty when it was logged
    // already. `start` is the packet's first register or coil on the wire.
    std::optional<std::string> Refused(uint8_t unit, uint8_t functionCode, uint16_t start, uint8_t code);
    void Answered(uint8_t functionCode, uint16_t start);

private:
    std::map<uint32_t, uint8_t> m_logged;  // function code and start -> exception code
};

}  // namespace velmora::drivers
