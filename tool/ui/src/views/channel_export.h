#pragma once
// A channel's tags written to a workbook (project tree layout) or a CSV file.
#include <filesystem>
#include <vector>

#include "exchange/sheet_exchange.h"

class wxWindow;

namespace velmora::tool {

class CChannelNode;

// Device by device in channel order: each group's tags (group order, then tag
// order), then the device's own tags.
std::vector<TreeSheetRow> ChannelTagRows(const CChannelNode& channel);

enum class ChannelExport { kWritten, kFailed, kNotWritten };
// By the extension, in any case: "xls" a workbook, "csv" a CSV file; any
// other extension writes nothing.
ChannelExport ExportChannelFile(const std::filesystem::path& path, const CChannelNode& channel);

// Asks for the file (starting in the folder of Paths/Open File) and exports;
// a file that cannot be written is reported in a message box.
void ExportChannelTags(wxWindow* parent, const CChannelNode& channel);

}  // namespace velmora::tool
