/*
 * Builds the two drop-down lists with translated rows and converts between row numbers and type
 * codes. Data type codes start one above the row number; Modbus types equal theirs.
 */
#include "dialogs/data_type_list.h"

#include <string>

#include "app/ui_strings.h"
#include "dialogs/node_dialog_support.h"
#include "tag/tag_types.h"

namespace velmora::tool {
namespace {

// Row i is code i + 1.
constexpr const char* kDataTypeRows[] = {"Boolean",
                                         "Word  (2Byte, 0~65535)",
                                         "Short (2Byte,-32768~32767)",
                                         "DWord (4Byte, 0~4294967295)",
                                         "Long  (4Byte, -2147483648~2147483647)",
                                         "Float (4Byte)",
                                         "Double(8Byte)"};
constexpr int kFirstListedType = kTypeBoolean;
// Must match the last row of kDataTypeRows; SetSelection relies on it.
constexpr int kLastListedType = kTypeDouble;

}  // namespace

wxChoice* MakeDataTypeList(wxWindow* parent, int id, int dataType) {
    wxArrayString rows;
    for (const char* row : kDataTypeRows) rows.Add(UiLabel(row));
    auto* list = new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, rows);
    // A code without a row leaves the list unselected, which SelectedDataType later reports as
    // none.
    if (dataType >= kFirstListedType && dataType <= kLastListedType) list->SetSelection(dataType - kFirstListedType);
    return list;
}

int SelectedDataType(const wxChoice& list, int none) {
    const int row = list.GetSelection();
    // Undoes the shift made when selecting: row 5, Float, gives code 6.
    return row == wxNOT_FOUND ? none : row + kFirstListedType;
}

wxChoice* MakeModbusTypeList(wxWindow* parent, int id, int modbusType) {
    wxArrayString rows;
    for (int type = 0; type < kModbusTypeCount; ++type) {
        std::string name;
        GetModbusTypeName(type, name);
        rows.Add(UiLabel(name));
    }
    auto* list = new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, rows);
    // Unlike the data type list, an unknown type falls back to the first row, so something is
    // selected.
    list->SetSelection(modbusType >= 0 && modbusType < kModbusTypeCount ? modbusType : 0);
    return list;
}

}  // namespace velmora::tool
