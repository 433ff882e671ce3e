#pragma once
// The data type list of the tag and variable dialogs: Boolean to Double, each
// row standing for its type code. None, String and Time have no row.
#include <wx/choice.h>

namespace velmora::tool {

wxChoice* MakeDataTypeList(wxWindow* parent, int id, int dataType);
// The code of the selected row; none when no row is selected.
int SelectedDataType(const wxChoice& list, int none);
// The four Modbus register type display names, `modbusType` selected.
wxChoice* MakeModbusTypeList(wxWindow* parent, int id, int modbusType);

}  // namespace velmora::tool
