// Usage: bench_workbook [runs]
// Fills and saves a workbook of a header row and 10,000 tag rows x 20
// columns, loads it back and visits every cell; then xlrd opens the same file
// and visits every cell, timed inside Python. Medians of the runs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "python_script.h"
#include "workbook/workbook.h"

namespace {

using velmora::tool::CWorkbook;
using velmora::tool::CWorksheet;
using velmora::bench::Clock;
using velmora::bench::Median;
using velmora::bench::Ms;

// Times a full round trip of a generated workbook and compares the loading half with xlrd on the
// same file. Each run calls Write, which fills and saves the sheet, then Read, which loads it into
// a new workbook and counts the cells with a value. The files go to a folder named after the
// process, which has to stay until the Python script has read the last one and its size has been
// printed.
constexpr int kRows = 10000;
constexpr int kColumns = 20;

// The order must match the column numbers in FillTagRow. A missing entry would compile and leave a
// null pointer at the end.
const char* const kHeaders[kColumns] = {
    "ID", "Name", "RegType", "RegAddress", "DataType", "ModbusType", "ModbusAddress", "Description", "MaskBit", "Bit",
    "Scale", "MinRawRange", "MaxRawRange", "MinEngRange", "MaxEngRange", "Save2History", "ItemID", "Value",
    "Modbus ID", "Unit",
};
// FillTagRow picks from these lists by row modulo 4 and 7, so a change of length needs the same
// change there.
const char* const kRegisters[] = {"HR", "IR", "Coil", "DI"};
const char* const kTypes[] = {"Boolean", "Word", "Short", "DWord", "Long", "Float", "Double"};
const char* const kModbusTypes[] = {"0X(Coil Status)", "1X(Input Status)", "3X(Input Register)",
                                    "4X(Holding Register)"};

void FillTagRow(CWorksheet& sheet, int row) {
    // Row 1 becomes "Tag1" with "IR", "40002", "Word" and "1X(Input Status)"; the values depend
    // only on the row, so every run writes the same content.
    const std::string name = "Tag" + std::to_string(row);
    sheet.Cell(row, 0)->SetInteger(row);
    sheet.Cell(row, 1)->SetWString(name);
    sheet.Cell(row, 2)->SetWString(kRegisters[row % 4]);
    // Stored as text although it is a number, unlike the ModbusAddress column.
    sheet.Cell(row, 3)->SetWString(std::to_string(40001 + row));
    sheet.Cell(row, 4)->SetWString(kTypes[row % 7]);
    sheet.Cell(row, 5)->SetWString(kModbusTypes[row % 4]);
    sheet.Cell(row, 6)->SetInteger(row * 2);
    // Text outside ASCII that differs in each row, whereas the unit in the last column is the same
    // throughout.
    sheet.Cell(row, 7)->SetWString("Durchfluss Süd " + std::to_string(row));
    sheet.Cell(row, 8)->SetInteger(row % 2);
    sheet.Cell(row, 9)->SetInteger(row % 16);
    sheet.Cell(row, 10)->SetInteger(0);
    sheet.Cell(row, 11)->SetDouble(0.0);
    sheet.Cell(row, 12)->SetDouble(65535.0);
    sheet.Cell(row, 13)->SetDouble(-50.5);
    sheet.Cell(row, 14)->SetDouble(row * 0.125);
    sheet.Cell(row, 15)->SetInteger(1);
    sheet.Cell(row, 16)->SetWString("Modbus.Channel1.Device1." + name);
    sheet.Cell(row, 17)->SetDouble(row * 1.5);
    // Stays within 1 to 247: row 246 gives 247 and row 247 starts again at 1.
    sheet.Cell(row, 18)->SetInteger(1 + row % 247);
    sheet.Cell(row, 19)->SetWString("m³/h");
}

bool Write(const std::filesystem::path& path) {
    CWorkbook book;
    if (!book.New(1)) return false;
    CWorksheet& sheet = *book.GetWorksheet(0);
    for (int column = 0; column < kColumns; ++column) sheet.Cell(0, column)->SetWString(kHeaders[column]);
    // Row 0 holds the headers, so the tags take rows 1 to 10,000 and the sheet has 10,001.
    for (int row = 1; row <= kRows; ++row) FillTagRow(sheet, row);
    return book.SaveAs(path);
}

// Loads the file and reads every cell the way an import does; the count of
// cells that held a value, or -1 when the load failed.
long Read(const std::filesystem::path& path) {
    CWorkbook book;
    if (!book.Load(path)) return -1;
    // If every cell comes back, this reaches 10,001 x 20 = 200,020.
    long values = 0;
    CWorksheet& sheet = *book.GetWorksheet(0);
    for (int row = 0; row < sheet.GetRowCount(); ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const auto* cell = sheet.Cell(row, column);
            // Empty text adds nothing, while a number adds one even when it is 0.
            values += cell->HoldsText() ? !cell->GetWString().empty() : cell->HoldsNumber();
        }
    }
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is no number parses as 0 and is raised to one run, so the medians always have a
    // value.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const auto folder = std::filesystem::temp_directory_path() / ("velmora-bench-workbook-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto path = folder / "tags.xls";

    std::vector<double> writes, reads;
    long values = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        if (!Write(path)) {
            std::fprintf(stderr, "saving the workbook failed\n");
            return 1;
        }
        // Ends the write time and starts the read time. Both workbooks are locals of their
        // functions, so destroying them is timed too.
        const auto written = Clock::now();
        values = Read(path);
        const auto read = Clock::now();
        if (values < 0) {
            std::fprintf(stderr, "loading the workbook failed\n");
            return 1;
        }
        writes.push_back(Ms(written - start));
        reads.push_back(Ms(read - written));
    }
    // xlrd opens the file left by the last run, as often as our own reader did, and is given five
    // minutes.
    const auto xlrd = velmora::tool::testing::RunPythonScript(velmora::tool::testing::PeerScript("xlrd_dump.py"),
                                                             {"--time", std::to_string(runs), path.string()}, folder,
                                                             std::chrono::minutes(5));
    const double ourWrite = Median(writes);
    const double ourRead = Median(reads);
    std::printf("workbook: header + %d tag rows x %d columns, %ld cells with a value, file %.2f MB, median of %d runs\n",
                kRows, kColumns, values, std::filesystem::file_size(path) / 1e6, runs);
    std::printf("  ours  write (fill cells + save)       %8.1f ms\n", ourWrite);
    std::printf("  ours  read  (load + visit each cell)  %8.1f ms\n", ourRead);
    // This is the sum of the two medians, not the median of the sums for each run.
    std::printf("  ours  write + read                    %8.1f ms   goal < 200 ms (Release)\n", ourWrite + ourRead);
    if (xlrd.finished && xlrd.exitCode == 0) {
        // The script's output is parsed only after a finished run with exit code 0, as atof would
        // turn other text into 0.
        const double xlrdRead = std::atof(xlrd.out.c_str());
        std::printf("  xlrd  read  (open + visit each cell)  %8.1f ms   timed inside Python\n", xlrdRead);
        // Above 1 means our reader is faster: 900 ms against 60 ms prints 15.0x.
        std::printf("  xlrd read / our read                  %8.1fx     goal >= 5x\n", xlrdRead / ourRead);
    } else {
        std::printf("  xlrd  read: failed (%s)\n", xlrd.err.c_str());
    }
    std::filesystem::remove_all(folder);
    // A missed goal or a failed xlrd run is only printed; the exit code is 1 just for a failed
    // save or load.
    return 0;
}
