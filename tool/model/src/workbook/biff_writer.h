#pragma once
// The BIFF8 workbook stream of a set of worksheets.
#include <memory>
#include <string>
#include <vector>

#include "workbook/workbook.h"

namespace velmora::tool::workbook {

// Globals (fonts, formats, sheet list, shared strings) followed by one
// substream per worksheet. Every cell uses the one cell format.
std::string BuildWorkbookStream(const std::vector<std::unique_ptr<CWorksheet>>& sheets);

}  // namespace velmora::tool::workbook
