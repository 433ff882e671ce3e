// A tag's workbook rows in the three layouts, and the reading of an imported row.
#include <string>

#include "common/number_text.h"
#include "exchange/sheet_cells.h"
#include "exchange/tag_columns.h"
#include "exchange/tag_import.h"
#include "tag/tag_item.h"
#include "workbook/workbook.h"

namespace velmora::tool {

void CTagItem::WriteTagViewExcelRow(int row, CWorksheet& sheet) const {
    CSheetRowWriter writer(sheet, row);
    // The sheet row also serves as the sequence number in the first column.
    WriteTagViewColumns(writer, *this, row);
}

void CTagItem::WriteTreeExcelRow(int row, CWorksheet& sheet, int deviceId) const {
    // Ten columns of its own rather than the shared ones: this layout has the full name, the value
    // text and the device's number in between.
    CSheetRowWriter(sheet, row)
        .Integer(row)
        .Text(GetFullName())
        .Text(RegisterName)
        .Text(Address)
        .Text(DataTypeText(*this))
        .Text(GetValueText())
        .Integer(deviceId)
        .Text(ModbusTypeText(*this))
        .Integer(ModbusAddr)
        .Text(Description);
}

void CTagItem::WriteVariableExcelRow(int row, CWorksheet& sheet) const {
    CSheetRowWriter writer(sheet, row);
    WriteVariableColumns(writer, *this, row);
}

// Reads columns 2 to 7; the name in column 1 is set by CTagImport::TagForRow. The layout has no
// mask, scaling or history columns, so this reader assigns none of those fields.
void CTagItem::ImportTagRow(int row, CWorksheet& sheet, const ITagImportTarget& target) {
    const CSheetRowReader cells(sheet, row);
    RegisterName = cells.Text(2);
    // Needs the RegisterName just read.
    TakeRegisterKind(*this, target);
    Address = cells.AddressText(3);
    DataType = FindDataType(cells.Text(4)).value_or(kTypeNone);
    ModbusType = ModbusTypeFromName(cells.Text(5));
    cells.Number(6, ModbusAddr);
    Description = cells.Text(7);
    // Comes last, when the row's register type and Modbus address are both in the tag.
    StoreModbusAddress();
}

void CTagItem::ImportVariableRow(int row, CWorksheet& sheet) {
    const CSheetRowReader cells(sheet, row);
    DataType = FindDataType(cells.Text(2)).value_or(kTypeNone);
    ModbusID = cells.Station(3);
    ModbusType = ModbusTypeFromName(cells.Text(4));
    // Has to come after ModbusType is read, from which it sets Digital and Writable.
    SetVariableAccess(*this);
    cells.Number(5, ModbusAddr);
    Description = cells.Text(6);
    StoreModbusAddress();
}

}  // namespace velmora::tool
