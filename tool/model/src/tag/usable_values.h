#pragma once
// What the gateway can use of the texts a user enters for a tag, a device or
// a memory tag; the dialogs, paste and import refuse the rest.
#include <string>
#include <string_view>

namespace velmora::tool {

// A register address text that some plug-in reads as a register.
bool IsUsableRegisterAddress(std::string_view text);
// A device's station text: empty, or a decimal unit number 0 to 255.
bool IsUsableStation(std::string_view text);
// A memory tag's initial value: empty, any text for a String, else a number
// the data type holds (0 or 1 for a Boolean, whole numbers in range for the
// integer types, a finite number the type can hold for Float and Double).
bool IsUsableInitialValue(int dataType, std::string_view text);

// The log text of a field's value that cannot be used.
std::string UnusableValueRefusal(std::string_view field, std::string_view text);

}  // namespace velmora::tool
