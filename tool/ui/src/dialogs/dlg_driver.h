#pragma once
// A driver's plug-in, name and scan rate. In create mode OK makes the driver
// with the plug-in's protocol description loaded; in edit mode the plug-in is
// fixed and OK changes the name and scan rate.
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <memory>

namespace velmora::tool {

class CDoc;
class CDriverNode;

class CDlgDriver : public wxDialog {
public:
    // Create mode.
    CDlgDriver(wxWindow* parent, CDoc& doc);
    // Edit mode.
    CDlgDriver(wxWindow* parent, CDoc& doc, CDriverNode& driver);

    // What OK does; false (after saying why) when the values are refused.
    bool TakeValues();
    // The driver made by OK in create mode.
    std::unique_ptr<CDriverNode> TakeNewDriver() { return std::move(m_created); }

private:
    void Build();
    void OnOk(wxCommandEvent& event);

    CDoc& m_doc;
    CDriverNode* m_driver = nullptr;
    std::unique_ptr<CDriverNode> m_created;
    wxChoice* m_plugins = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_polling = nullptr;
};

}  // namespace velmora::tool
