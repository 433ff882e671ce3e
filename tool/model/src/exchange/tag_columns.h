#pragma once
// The leading columns that a CSV form shares with a workbook layout, written
// to either kind of row (anything with Integer and Text): the project tag
// form begins with the tag view layout, the internal-variable form with the
// internal-variable layout.
#include "exchange/tag_import.h"
#include "tag/tag_item.h"

namespace velmora::tool {

// Number, name, register kind, address, data type, register type, Modbus address, description.
template <typename Row>
Row& WriteTagViewColumns(Row& row, const CTagItem& tag, int sequence) {
    return row.Integer(sequence)
        .Text(tag.Name)
        .Text(tag.RegisterName)
        .Text(tag.Address)
        .Text(DataTypeText(tag))
        .Text(ModbusTypeText(tag))
        .Integer(tag.ModbusAddr)
        .Text(tag.Description);
}

// Number, name, data type, station, register type, Modbus address, description.
template <typename Row>
Row& WriteVariableColumns(Row& row, const CTagItem& tag, int sequence) {
    return row.Integer(sequence)
        .Text(tag.Name)
        .Text(DataTypeText(tag))
        .Integer(tag.ModbusID)
        .Text(ModbusTypeText(tag))
        .Integer(tag.ModbusAddr)
        .Text(tag.Description);
}

}  // namespace velmora::tool
