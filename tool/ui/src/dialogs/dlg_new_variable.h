#pragma once
// One internal variable: name, data type, Modbus register type and address,
// station, description and initial value; also the station of a device's
// communication status tag, whose name stays as it is.
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <memory>

namespace velmora::tool {

class CDoc;
class CTagItem;

class CDlgNewVariable : public wxDialog {
public:
    // A new variable, with the values last entered.
    CDlgNewVariable(wxWindow* parent, CDoc& doc);
    // An existing variable or status tag.
    CDlgNewVariable(wxWindow* parent, CDoc& doc, CTagItem& tag);

    // What OK does; false (after saying why) when the values are refused.
    bool TakeValues();
    // The variable made by OK for a new one: owned by the variable device,
    // not yet in its list.
    std::unique_ptr<CTagItem> TakeNewVariable() { return std::move(m_created); }

private:
    void Build();
    void OnOk(wxCommandEvent& event);
    bool IsStatusTag() const;

    CDoc& m_doc;
    CTagItem* m_tag = nullptr;
    std::unique_ptr<CTagItem> m_created;
    int m_dataType = 0;
    wxTextCtrl* m_name = nullptr;
    wxChoice* m_dataTypes = nullptr;
    wxChoice* m_modbusType = nullptr;
    wxTextCtrl* m_modbusAddr = nullptr;
    wxChoice* m_modbusId = nullptr;
    wxTextCtrl* m_description = nullptr;
    wxTextCtrl* m_value = nullptr;
};

}  // namespace velmora::tool
