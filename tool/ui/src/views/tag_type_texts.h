#pragma once
// A tag's data type and Modbus register type as the windows show them: in the
// tool's language.
#include <string>

namespace velmora::tool {

class CTagItem;

std::string ShownDataType(const CTagItem& tag);
std::string ShownModbusType(const CTagItem& tag);

}  // namespace velmora::tool
