/*
 * Turns workbook cells into tab-separated lines, one per sheet and one per filled cell, and
 * fetches the same kind of listing from a Python script. DumpCells walks our object in memory,
 * while DumpWithXlrd works from a saved file.
 */
#include "cell_dump.h"

#include <cstdio>

#include "python_script.h"

namespace velmora::tool::testing {
namespace {

void AppendEscaped(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
        // The backslash is escaped too, so a real tab and the two characters \t stay different.
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c; break;
        }
    }
}

void AppendCell(std::string& out, int row, int column, const CWorkbookCell& cell) {
    // Cells with neither text nor number leave no line.
    if (!cell.HoldsText() && !cell.HoldsNumber()) return;
    out += std::to_string(row);
    out += '\t';
    out += std::to_string(column);
    if (cell.HoldsText()) {
        out += "\ttext\t";
        AppendEscaped(out, cell.GetWString());
    } else {
        char number[40];
        // 17 significant digits identify a double exactly, so 0.1 appears as 0.10000000000000001.
        // The longest result needs 33 bytes with its terminator.
        std::snprintf(number, sizeof number, "\tnumber\t%.17g", cell.GetDouble());
        out += number;
    }
    out += '\n';
}

}  // namespace

std::string DumpCells(CWorkbook& book) {
    std::string out;
    for (int index = 0; index < book.GetWorksheetCount(); ++index) {
        const CWorksheet& sheet = *book.GetWorksheet(index);
        out += "sheet\t" + std::to_string(index) + "\t";
        AppendEscaped(out, sheet.Name());
        out += '\n';
        sheet.ForEachCell([&](int row, int column, const CWorkbookCell& cell) { AppendCell(out, row, column, cell); });
    }
    return out;
}

std::string DumpWithXlrd(const std::filesystem::path& file, const std::filesystem::path& workFolder) {
    const ScriptRun run = RunPythonScript(PeerScript("xlrd_dump.py"), {file.string()}, workFolder);
    // A listing starts with "sheet", so these failure lines can never equal one by accident.
    if (!run.finished) return "<xlrd did not finish>\n";
    if (run.exitCode != 0) return "<xlrd failed: " + run.err + ">\n";
    return run.out;
}

}  // namespace velmora::tool::testing
