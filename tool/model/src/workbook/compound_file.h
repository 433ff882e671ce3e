#pragma once
// The compound file (OLE structured storage) around a workbook stream.
// Reading takes versions 3 and 4; writing makes version 3 with 512-byte sectors.
#include <string>
#include <string_view>

namespace velmora::tool::workbook {

// Copies the stream of that name (compared ignoring ASCII case) from the root
// storage into `stream`. False with a message in `error` when the bytes are no
// compound file, the stream is missing, or a header field, sector number or
// chain does not fit the bytes present.
bool ReadCompoundStream(std::string_view file, std::string_view name, std::string& stream, std::string& error);

// A compound file whose root storage holds one stream. The stream is padded
// with zeros to 4096 bytes, so it never lives in the mini stream.
std::string BuildCompoundFile(std::string_view name, std::string_view stream);

}  // namespace velmora::tool::workbook
