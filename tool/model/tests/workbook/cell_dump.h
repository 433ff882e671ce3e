#pragma once
// Cell listings in the text form of peers/xlrd_dump.py, made from our
// workbook object or by xlrd from a file, so the two can be compared whole.
#include <filesystem>
#include <string>

#include "workbook/workbook.h"

namespace velmora::tool::testing {

std::string DumpCells(CWorkbook& book);

// xlrd's listing of the file; on failure a line that names the failure and xlrd's message.
std::string DumpWithXlrd(const std::filesystem::path& file, const std::filesystem::path& workFolder);

}  // namespace velmora::tool::testing
