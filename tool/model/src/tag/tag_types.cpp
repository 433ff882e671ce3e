#include "tag/tag_types.h"

#include <array>
#include <string_view>

namespace velmora::tool {
namespace {

constexpr std::array<std::string_view, kModbusTypeCount> kModbusTypeNames = {
    "0X(Coil Status)", "1X(Input Status)", "3X(Input Register)", "4X(Holding Register)"};

}  // namespace

void GetModbusTypeName(int modbusType, std::string& text) {
    if (modbusType >= 0 && modbusType < kModbusTypeCount) text = kModbusTypeNames[modbusType];
}

int ModbusTypeFromName(std::string_view name) {
    for (int type = 0; type < kModbusTypeCount; ++type) {
        if (kModbusTypeNames[type] == name) return type;
    }
    return kModbusCoils;
}

}  // namespace velmora::tool
