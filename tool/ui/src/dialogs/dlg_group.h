#pragma once
// A group's name, unique among the groups of its device.
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <memory>

namespace velmora::tool {

class CDeviceNode;
class CGroupNode;

class CDlgGroup : public wxDialog {
public:
    CDlgGroup(wxWindow* parent, CDeviceNode& device);
    CDlgGroup(wxWindow* parent, CGroupNode& group);

    // What OK does; false (after saying why) when the name is refused.
    bool TakeValues();
    std::unique_ptr<CGroupNode> TakeNewGroup() { return std::move(m_created); }

private:
    void Build();
    void OnOk(wxCommandEvent& event);

    CDeviceNode& m_device;
    CGroupNode* m_group = nullptr;
    std::unique_ptr<CGroupNode> m_created;
    wxTextCtrl* m_name = nullptr;
};

}  // namespace velmora::tool
