/*
 * Translates between type codes and their names by walking tables whose positions are the codes,
 * so a table's order has to follow its enumeration. Reading accepts English and Chinese names;
 * GetModbusTypeName gives the English one alone.
 */
#include "tag/tag_types.h"

#include <array>
#include <string_view>

#include "common/ascii_case.h"

namespace velmora::tool {
namespace {

constexpr std::array<std::string_view, kModbusTypeCount> kModbusTypeNames = {
    "0X(Coil Status)", "1X(Input Status)", "3X(Input Register)", "4X(Holding Register)"};

// The names the Chinese windows show (the tool's Chinese catalog).
constexpr std::array<std::string_view, kModbusTypeCount> kChineseModbusTypeNames = {
    "0X(线圈状态)", "1X(离散输入状态)", "3X(输入寄存器)", "4X(保持寄存器)"};
constexpr std::array<std::string_view, kModbusTypeCount> kModbusTypeCodes = {"0X", "1X", "3X", "4X"};
// Indexed by data type code from kTypeNone to kTypeTime. With fewer names than codes the rest
// would be empty views, and FindDataType would match an empty text.
constexpr std::array<std::string_view, kTypeTime + 1> kChineseDataTypeNames = {
    "无", "布尔", "字", "短整型", "双字", "长整型", "单精度浮点", "双精度浮点", "字符串", "时间"};

}  // namespace

int MaskBitCountOf(int dataType) {
    switch (dataType) {
    case kTypeWord:
    case kTypeShort: return 16;
    case kTypeDWord:
    case kTypeLong: return 32;
    default: return 0;
    }
}

void GetModbusTypeName(int modbusType, std::string& text) {
    if (modbusType >= 0 && modbusType < kModbusTypeCount) text = kModbusTypeNames[modbusType];
}

std::optional<int> FindModbusType(std::string_view name) {
    for (int type = 0; type < kModbusTypeCount; ++type) {
        // For code 3 this tries "4X(Holding Register)", then the Chinese name, then "4X".
        for (const auto* names : {&kModbusTypeNames, &kChineseModbusTypeNames, &kModbusTypeCodes}) {
            if (EqualsIgnoreCase(name, (*names)[type])) return type;
        }
    }
    return std::nullopt;
}

int ModbusTypeFromName(std::string_view name) { return FindModbusType(name).value_or(kModbusCoils); }

std::optional<int> FindDataType(std::string_view name) {
    if (const std::optional<int> english = DataTypeFromName(name)) return english;
    for (int type = kTypeNone; type <= kTypeTime; ++type) {
        // An exact comparison is enough here, since the Chinese names have no letter case.
        if (name == kChineseDataTypeNames[type]) return type;
    }
    return std::nullopt;
}

}  // namespace velmora::tool
