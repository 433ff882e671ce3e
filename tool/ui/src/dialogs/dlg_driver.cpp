/*
 * Creates a driver from one of the listed protocol plug-ins, or edits the name and scan rate of an
 * existing one. Build fills the controls from the driver or from remembered values, and a null
 * m_driver marks create mode. On OK, TakeValues checks the input, then changes the driver in place
 * or builds a new one in m_created for the caller to take.
 */
#include "dialogs/dlg_driver.h"

#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <climits>

#include "app/ui_strings.h"
#include "common/ascii_case.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/node_dialog_support.h"
#include "document/doc.h"

namespace velmora::tool {
namespace {

// One section serves every driver, because the plug-in name is itself among the remembered values.
constexpr const char* kSection = "Plugin";
constexpr int kDefaultPolling = 100;

}  // namespace

CDlgDriver::CDlgDriver(wxWindow* parent, CDoc& doc)
    : wxDialog(parent, IDD_DRIVER, UiLabel("Driver Properties")), m_doc(doc) {
    Build();
}

CDlgDriver::CDlgDriver(wxWindow* parent, CDoc& doc, CDriverNode& driver)
    : wxDialog(parent, IDD_DRIVER, UiLabel("Driver Properties")), m_doc(doc), m_driver(&driver) {
    Build();
}

void CDlgDriver::Build() {
    const CDialogProfile profile(kSection);
    std::vector<std::string> names = ListProtocolNames();
    // Sorting comes before the list is filled, so an index into names is also a row of the choice.
    std::ranges::sort(names);
    wxArrayString items;
    for (const std::string& name : names) items.Add(Wx(name));
    m_plugins = new wxChoice(this, IDC_DRIVER_LIST, wxDefaultPosition, wxDefaultSize, items);
    const std::string wanted = m_driver ? m_driver->PluginName : profile.ReadText("PluginName", "");
    // Case is ignored in the match. An unknown name selects the first row, and an empty list
    // selects nothing.
    const auto found = std::ranges::find_if(names, [&](const std::string& name) { return EqualsIgnoreCase(name, wanted); });
    if (!names.empty()) m_plugins->SetSelection(found == names.end() ? 0 : static_cast<int>(found - names.begin()));
    m_plugins->Enable(m_driver == nullptr);

    const std::string name = m_driver ? m_driver->Name : profile.ReadText("DriverName", "");
    const int polling = m_driver ? m_driver->PollingTime : profile.ReadInt("PollingTime", kDefaultPolling);
    m_name = new wxTextCtrl(this, IDC_NODE_NAME, Wx(name));
    m_polling = new wxTextCtrl(this, IDC_DRIVER_POLLING, wxString::Format("%d", polling));

    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->AddGrowableCol(1);
    AddGridRow(grid, this, UiLabel("Driver List"), m_plugins);
    AddGridRow(grid, this, UiLabel("Name:"), m_name);
    AddGridRow(grid, this, UiLabel("Scan Rate (ms):"), m_polling);
    FinishDialogLayout(this, grid);
    Bind(wxEVT_BUTTON, &CDlgDriver::OnOk, this, wxID_OK);
}

bool CDlgDriver::TakeValues() {
    // The wait cursor lasts until the method returns, on every path.
    wxBusyCursor wait;
    const std::optional<int> polling = ReadIntField(this, *m_polling, 0, INT_MAX);
    if (!polling) return false;
    const std::string name = Utf8(m_name->GetValue());
    if (!CheckNameText(this, name, IDS_INPUT_DRIVER_NAME)) return false;
    // Driver names are unique across the whole document.
    const CDriverNode* same = m_doc.Model().Drivers().FindByName(name);
    if (!CheckNameUnique(this, same && same != m_driver)) return false;

    CDialogProfile profile(kSection);
    if (!m_driver) {
        const int row = m_plugins->GetSelection();
        // With no plug-in to choose, no driver can be made and the dialog stays open.
        if (row == wxNOT_FOUND) return false;
        const std::string plugin = Utf8(m_plugins->GetString(static_cast<unsigned>(row)));
        // A document holds one driver per plug-in. Edit mode needs no such check, since its
        // plug-in cannot change.
        if (m_doc.HasDriverWithPlugin(plugin)) {
            ShowRefusal(this, UiText(IDS_DRIVER_TYPE_EXISTS));
            return false;
        }
        m_created = std::make_unique<CDriverNode>(m_doc.Model());
        m_created->PluginName = plugin;
        m_created->Name = name;
        m_created->PollingTime = *polling;
        // LoadProtocol takes no arguments, so PluginName has to be set before it.
        m_created->LoadProtocol();
        profile.WriteText("PluginName", plugin);
    } else {
        m_driver->Name = name;
        m_driver->PollingTime = *polling;
        profile.WriteText("PluginName", m_driver->PluginName);
    }
    profile.WriteText("DriverName", name);
    profile.WriteInt("PollingTime", *polling);
    return true;
}

void CDlgDriver::OnOk(wxCommandEvent&) {
    if (TakeValues()) EndModal(wxID_OK);
}

}  // namespace velmora::tool
