#pragma once
// Names and register counts of the tag data type codes, shared by both programs.
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// "None", "Boolean", ... "Time" for 0-9; any other code leaves the text.
void GetDataTypeName(int type, std::string& text);
// The code of a name compared without regard to case; none for any other text.
std::optional<int> DataTypeFromName(std::string_view name);

// Modbus registers a value of the type takes: 2 for DWord, Long and Float, 4 for
// Double, 128 for String (as a station's blocks are sized), 1 for the others.
int RegisterCountOf(int type);

}  // namespace velmora
