#pragma once
// The system clipboard's tag block under the private "TarnItem" format, and
// plain text.
#include <optional>
#include <string>

namespace velmora::tool {

// Replaces the clipboard's contents by the block; false when it cannot be opened.
bool PutTagBlock(const std::string& block);
// The block on the clipboard, if one is there.
std::optional<std::string> GetTagBlock();
bool HasTagBlock();
// Replaces the clipboard's contents by the text.
bool PutClipboardText(const std::string& text);

}  // namespace velmora::tool
