#pragma once
// Excel 97-2003 workbooks (BIFF8 in a compound file): workbook, worksheets
// and cells. Texts are UTF-8 at this interface.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::tool {

// Cell types, numbered as the tool stores them. A loaded text is String when
// the file stored it in 8 bits, WString when in 16 bits; texts set here are WString.
enum class CellType : int { Empty = 0, Integer = 1, Double = 2, String = 3, WString = 4, Formula = 5 };

class CWorkbookCell {
public:
    CellType Type() const { return m_type; }
    // What the cell holds: integers and doubles a number, both text types a
    // text, a formula the kind of its result (an error value holds neither).
    bool HoldsNumber() const { return m_value == Value::Number; }
    bool HoldsText() const { return m_value == Value::Text; }

    // The number truncated toward zero and held within the int range; 0 when
    // the cell holds no number.
    int GetInteger() const;
    // Stores the number as above; false, leaving `value` unchanged, when the
    // cell holds no number (empty and text cells).
    bool GetInteger(int& value) const;
    // The number, 0.0 when the cell holds none.
    double GetDouble() const;
    // The text the cell holds, else empty. Both getters give the same UTF-8 text.
    const std::string& GetString() const { return Text(); }
    const std::string& GetWString() const { return Text(); }

    void SetInteger(int value);
    // False, leaving the cell unchanged, when the text is not UTF-8.
    bool SetWString(std::string_view utf8);
    // Cell contents as a loaded workbook gives them; cells that show one
    // shared string hold one copy of its text.
    using SharedText = std::shared_ptr<const std::string>;
    void SetDouble(double value);
    void SetText(CellType textType, SharedText utf8);
    void SetFormulaNumber(double result);
    void SetFormulaText(SharedText result);
    void SetFormulaError();

private:
    enum class Value : uint8_t { None, Number, Text };
    void Assign(CellType type, Value value, double number, SharedText text);
    const std::string& Text() const;

    CellType m_type = CellType::Empty;
    Value m_value = Value::None;
    double m_number = 0.0;  // also an integer's value
    SharedText m_text;
};

class CWorksheet {
public:
    static constexpr int kMaxRow = 65535;
    static constexpr int kMaxColumn = 255;

    explicit CWorksheet(std::string name) : m_name(std::move(name)) {}

    const std::string& Name() const { return m_name; }
    // Rows in use: the highest row that has a cell, plus one.
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    // The cell at row and column (from 0), created when needed; null beyond
    // row 65535 or column 255. The pointer stays valid while the sheet lives.
    CWorkbookCell* Cell(int row, int column);
    // Highest column that has a cell, plus one.
    int GetColumnCount() const { return m_columnCount; }
    size_t GetCellCount() const { return m_cellCount; }

    // Calls visit(row, column, cell) for every cell, row by row, columns in order.
    template <typename Visit>
    void ForEachCell(Visit&& visit) const {
        for (size_t row = 0; row < m_rows.size(); ++row) {
            for (const Entry& entry : m_rows[row]) visit(static_cast<int>(row), int{entry.column}, *entry.cell);
        }
    }

private:
    struct Entry {
        uint16_t column;
        CWorkbookCell* cell;
    };
    // A new cell in the cell blocks, which never move: each block is as large
    // as all before it together, from 16 up to 4096 cells.
    CWorkbookCell* NewCell();

    std::string m_name;
    std::vector<std::unique_ptr<CWorkbookCell[]>> m_blocks;
    size_t m_cellCount = 0;
    size_t m_blockSize = 0;  // of the last block
    size_t m_blockUsed = 0;
    std::vector<std::vector<Entry>> m_rows;
    int m_columnCount = 0;
};

class CWorkbook {
public:
    // Replaces the contents by that many empty worksheets ("Sheet1", ...);
    // false when the count is below 1.
    bool New(int sheetCount);
    // Reads a workbook file, replacing the contents. False (with an empty
    // workbook and LastError set) when the file cannot be opened or read.
    bool Load(const std::filesystem::path& path);
    // The same for the bytes of a file already read.
    bool LoadBytes(std::string_view file);
    // Writes a new file at the path, replacing an existing one. False with
    // LastError set on failure.
    bool SaveAs(const std::filesystem::path& path);

    // The sheet at the index, counted from 0; null when there is none.
    CWorksheet* GetWorksheet(int index);
    int GetWorksheetCount() const { return static_cast<int>(m_sheets.size()); }
    const std::string& LastError() const { return m_lastError; }

private:
    std::vector<std::unique_ptr<CWorksheet>> m_sheets;
    std::string m_lastError;
};

}  // namespace velmora::tool
