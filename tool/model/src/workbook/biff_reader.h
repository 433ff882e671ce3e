#pragma once
// The worksheets of a BIFF8 workbook stream.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/workbook.h"

namespace velmora::tool::workbook {

// Fills `sheets` with the stream's worksheets in workbook order. False with a
// message in `error` for a stream that is not BIFF8, is encrypted or damaged.
bool ParseWorkbookStream(std::string_view stream, std::vector<std::unique_ptr<CWorksheet>>& sheets,
                         std::string& error);

}  // namespace velmora::tool::workbook
