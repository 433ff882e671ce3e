// A tag's CSV lines and the reading of an imported line.
#include <string>

#include "common/number_text.h"
#include "exchange/csv_text.h"
#include "exchange/tag_columns.h"
#include "exchange/tag_import.h"
#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

// Joins the fields with "," and ends the line.
class CCsvLine {
public:
    // Text and Integer return the line itself, which is all that the column templates need of a
    // row, so a CSV line and a sheet row can share them.
    CCsvLine& Text(std::string_view text) { return Add(CsvField(text)); }
    CCsvLine& Integer(long long value) { return Add(std::to_string(value)); }
    CCsvLine& Double(double value) { return Add(FormatShortest(value)); }
    std::string End() { return m_line + std::string(kCsvLineEnd); }

private:
    CCsvLine& Add(const std::string& field) {
        // The flag, not an empty m_line, tells the first field: after an empty first field the
        // line is still empty but needs its comma, so "" and "a" give ",a".
        if (!m_first) m_line += ',';
        m_first = false;
        m_line += field;
        return *this;
    }

    std::string m_line;
    bool m_first = true;
};

// Columns shared by both forms from the mask on: mask, bit, scale, the four
// ranges and the history choice.
void AddMaskScalingHistory(CCsvLine& line, const CTagItem& tag) {
    // The order here is the file format, since ReadMaskScalingHistory finds the same eight values
    // by position alone. The cast writes the mask as a signed 32-bit number, so one with bit 31
    // set appears negative.
    line.Integer(tag.EnableSubAddr)
        .Integer(static_cast<int32_t>(tag.SubAddress))
        .Integer(tag.EnableScaling)
        .Double(tag.Scaling.MinRawRange)
        .Double(tag.Scaling.MaxRawRange)
        .Double(tag.Scaling.MinEngRange)
        .Double(tag.Scaling.MaxEngRange)
        .Integer(tag.SaveToHistory);
}

// Reads the same columns from `first` on.
void ReadMaskScalingHistory(CTagItem& tag, const CCsvRecord& record, std::size_t first) {
    // Takes the columns first to first + 7. The caller passes the number of columns before them: 8
    // for project tags, 7 for internal variables.
    tag.EnableSubAddr = record.Integer(first);
    tag.SubAddress = record.Mask(first + 1);
    tag.EnableScaling = record.Integer(first + 2);
    tag.Scaling.MinRawRange = record.Double(first + 3);
    tag.Scaling.MaxRawRange = record.Double(first + 4);
    tag.Scaling.MinEngRange = record.Double(first + 5);
    tag.Scaling.MaxEngRange = record.Double(first + 6);
    tag.SaveToHistory = record.Integer(first + 7);
}

}  // namespace

std::string CTagItem::WriteCsvRow(int sequence) const {
    CCsvLine line;
    // Eight leading columns and the eight shared ones put the full name in column 16, which
    // ReadCsvFields does not read back.
    AddMaskScalingHistory(WriteTagViewColumns(line, *this, sequence), *this);
    return line.Text(GetFullName()).End();
}

std::string CTagItem::WriteVariableCsvRow(int sequence) const {
    CCsvLine line;
    AddMaskScalingHistory(WriteVariableColumns(line, *this, sequence), *this);
    return line.Text(Name).End();
}

void CTagItem::ReadCsvFields(const CCsvRecord& record, const ITagImportTarget& target) {
    RegisterName = record.Text(2);
    // Must follow the line above, because the register kind is looked up by RegisterName.
    TakeRegisterKind(*this, target);
    Address = record.Text(3);
    // An empty or unknown name ends up as kTypeNone.
    DataType = FindDataType(record.Text(4)).value_or(kTypeNone);
    ModbusType = ModbusTypeFromName(record.Text(5));
    ModbusAddr = record.Integer(6);
    Description = record.Text(7);
    ReadMaskScalingHistory(*this, record, 8);
}

void CTagItem::ReadVariableCsvFields(const CCsvRecord& record) {
    DataType = FindDataType(record.Text(2)).value_or(kTypeNone);
    ModbusID = record.Integer(3);
    ModbusType = ModbusTypeFromName(record.Text(4));
    // Digital and Writable are derived from ModbusType, so it has to be read first. A variable's
    // row has no register kind to take them from.
    SetVariableAccess(*this);
    ModbusAddr = record.Integer(5);
    Description = record.Text(6);
    ReadMaskScalingHistory(*this, record, 7);
}

}  // namespace velmora::tool
