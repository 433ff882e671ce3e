#pragma once
// Byte blocks on the system clipboard under a private format name, and plain
// text.
#include <optional>
#include <string>

namespace velmora::tool {

// Replaces the clipboard's contents; false when the clipboard cannot be opened.
bool PutClipboardBlock(const char* format, const std::string& bytes);
// The block offered under the format; none when the clipboard holds none.
std::optional<std::string> GetClipboardBlock(const char* format);
bool ClipboardOffers(const char* format);
// Replaces the clipboard's contents with the text.
bool PutClipboardText(const std::string& text);

}  // namespace velmora::tool
