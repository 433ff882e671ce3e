/*
 * Creates or renames a group of a device; the name is the only value. A null m_group marks create
 * mode, in which Build suggests the remembered name. TakeValues checks the name before it touches
 * a group and leaves a new one in m_created.
 */
#include "dialogs/dlg_group.h"

#include <wx/sizer.h>

#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/node_dialog_support.h"
#include "nodes/device_node.h"
#include "nodes/driver_node.h"

namespace velmora::tool {
namespace {

// Remembered names are kept per plug-in. A device without a driver gives an empty section name
// instead of a null access.
std::string ProfileSection(const CDeviceNode& device) {
    const CDriverNode* driver = device.GetDriver();
    return driver ? driver->PluginName : std::string();
}

}  // namespace

CDlgGroup::CDlgGroup(wxWindow* parent, CDeviceNode& device)
    : wxDialog(parent, IDD_GROUP, UiLabel("Group Properties")), m_device(device) {
    Build();
}

// The group must already belong to a device.
CDlgGroup::CDlgGroup(wxWindow* parent, CGroupNode& group)
    : wxDialog(parent, IDD_GROUP, UiLabel("Group Properties")), m_device(*group.GetDevice()), m_group(&group) {
    Build();
}

void CDlgGroup::Build() {
    const std::string name = m_group ? m_group->Name : CDialogProfile(ProfileSection(m_device)).ReadText("GroupName", "Group_1");
    m_name = new wxTextCtrl(this, IDC_NODE_NAME, Wx(name));
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->AddGrowableCol(1);
    AddGridRow(grid, this, UiLabel("Name:"), m_name);
    FinishDialogLayout(this, grid);
    Bind(wxEVT_BUTTON, &CDlgGroup::OnOk, this, wxID_OK);
}

bool CDlgGroup::TakeValues() {
    const std::string name = Utf8(m_name->GetValue());
    if (!CheckNameText(this, name, IDS_INPUT_GROUP_NAME)) return false;
    // Groups of other devices may share the name, and a group may keep its own.
    const CGroupNode* same = m_device.Groups().FindByName(name);
    if (!CheckNameUnique(this, same && same != m_group)) return false;
    CGroupNode* group = m_group;
    if (!group) {
        m_created = std::make_unique<CGroupNode>(m_device.Model());
        m_created->SetParent(&m_device);
        group = m_created.get();
    }
    group->Name = name;
    CDialogProfile(ProfileSection(m_device)).WriteText("GroupName", name);
    return true;
}

// The dialog closes only once the name is accepted.
void CDlgGroup::OnOk(wxCommandEvent&) {
    if (TakeValues()) EndModal(wxID_OK);
}

}  // namespace velmora::tool
