#include "cell_dump.h"

#include <cstdio>

#include "python_script.h"

namespace velmora::tool::testing {
namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string CellLine(int row, int column, const CWorkbookCell& cell) {
    const std::string place = std::to_string(row) + "\t" + std::to_string(column) + "\t";
    if (cell.HoldsText()) return place + "text\t" + Escaped(cell.GetWString()) + "\n";
    if (!cell.HoldsNumber()) return {};
    char number[40];
    std::snprintf(number, sizeof number, "%.17g", cell.GetDouble());
    return place + "number\t" + number + "\n";
}

}  // namespace

std::string DumpCells(CWorkbook& book) {
    std::string out;
    for (int index = 0; index < book.GetWorksheetCount(); ++index) {
        const CWorksheet& sheet = *book.GetWorksheet(index);
        out += "sheet\t" + std::to_string(index) + "\t" + Escaped(sheet.Name()) + "\n";
        sheet.ForEachCell([&](int row, int column, const CWorkbookCell& cell) { out += CellLine(row, column, cell); });
    }
    return out;
}

std::string DumpWithXlrd(const std::filesystem::path& file, const std::filesystem::path& workFolder) {
    const ScriptRun run = RunPythonScript(PeerScript("xlrd_dump.py"), {file.string()}, workFolder);
    if (!run.finished) return "<xlrd did not finish>\n";
    if (run.exitCode != 0) return "<xlrd failed: " + run.err + ">\n";
    return run.out;
}

}  // namespace velmora::tool::testing
