/*
 * Turns refused reads into log text without repeating it every poll. The last exception code is
 * remembered per function and start address; text comes back only for a first refusal or a changed
 * code, and a good answer forgets the entry so that a later refusal is reported again.
 */
#include "framework/refusal_log.h"

#include "framework/modbus_pdu.h"

namespace velmora::drivers {
namespace {

const char* ExceptionMeaning(uint8_t code) {
    switch (code) {
    case 1: return "illegal function";
    case 2: return "illegal data address";
    case 3: return "illegal data value";
    case 4: return "server device failure";
    case 5: return "acknowledge";
    case 6: return "server device busy";
    case 8: return "memory parity error";
    case 10: return "gateway path unavailable";
    case 11: return "gateway target device failed to respond";
    default: return "unknown exception";
    }
}

const char* ReadObjects(uint8_t functionCode) {
    switch (functionCode) {
    case kReadCoils: return "coils";
    case kReadDiscreteInputs: return "discrete inputs";
    case kReadInputRegisters: return "input registers";
    default: return "holding registers";
    }
}

// Function 3 at start 10 gives 0x0003000A. The unit is not part of the key.
uint32_t PacketKey(uint8_t functionCode, uint16_t start) { return (uint32_t{functionCode} << 16) | start; }

}  // namespace

std::string ExceptionText(uint8_t code) {
    return "exception " + std::to_string(code) + ", " + ExceptionMeaning(code);
}

std::optional<std::string> CRefusalLog::Refused(uint8_t unit, uint8_t functionCode, uint16_t start, uint8_t code) {
    // An existing entry is left untouched by try_emplace, so its old code can still be compared
    // before it is overwritten below.
    const auto [entry, added] = m_logged.try_emplace(PacketKey(functionCode, start), code);
    if (!added && entry->second == code) return std::nullopt;
    entry->second = code;
    // Addresses as the project writes them, counted from 1.
    return "unit " + std::to_string(unit) + " refuses reading " + ReadObjects(functionCode) + " from address " +
           std::to_string(start + 1) + ": " + ExceptionText(code);
}

void CRefusalLog::Answered(uint8_t functionCode, uint16_t start) { m_logged.erase(PacketKey(functionCode, start)); }

}  // namespace velmora::drivers
