#pragma once
// Modbus register types and quality numbers of the tool's tags; the data type
// codes (kTypeNone ... kTypeTime) are the shared ones.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/data_type_names.h"
#include "common/tag_value_record.h"

namespace velmora::tool {

// The Modbus server areas.
enum ModbusType : int {
    kModbusCoils = 0,
    kModbusInputs = 1,
    kModbusInputRegisters = 2,
    kModbusHoldingRegisters = 3,
};
inline constexpr int kModbusTypeCount = 4;

// The tool's own quality numbers.
inline constexpr uint16_t kToolQualityGood = 14;
inline constexpr uint16_t kToolQualityUncertain = 9;
inline constexpr uint16_t kToolQualityBad = 0;

// Bits a mask of the data type can select: 16 for Word and Short, 32 for
// DWord and Long, none for the others.
int MaskBitCountOf(int dataType);

// "0X(Coil Status)" ... "4X(Holding Register)" for 0-3; any other code leaves the text.
void GetModbusTypeName(int modbusType, std::string& text);
// The register type of a name the tool shows or writes: the display name in
// English or in Chinese ("4X(保持寄存器)"), or its code alone ("4X"), without
// regard to case; none for any other text.
std::optional<int> FindModbusType(std::string_view name);
// As FindModbusType; 0 for any other text.
int ModbusTypeFromName(std::string_view name);
// The data type of a name the tool shows or writes, in English or in Chinese
// ("双字"), without regard to case; none for any other text.
std::optional<int> FindDataType(std::string_view name);

}  // namespace velmora::tool
