#pragma once
// Text in Windows-1252, the code page a spreadsheet program on a Western PC
// writes its CSV files in.
#include <string>
#include <string_view>

namespace velmora::tool {

// The text as UTF-8; the five bytes that code page leaves undefined keep
// their own code point, as Windows reads them.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace velmora::tool
