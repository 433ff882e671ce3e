/*
 * Edits an internal variable or a device's status tag, or makes a new variable in m_created. Build
 * fills the controls from the tag or, without one, from a proposal based on the last entries in
 * the profile. TakeValues makes its checks before it touches the tag, so a refusal leaves an
 * existing tag as it was. It then moves the tag's Modbus address by releasing the old one, setting
 * the fields and placing the new one, and remembers the entries for the next proposal.
 */
#include "dialogs/dlg_new_variable.h"

#include <wx/sizer.h>

#include <algorithm>

#include "app/ui_strings.h"
#include "common/ascii_case.h"
#include "dialogs/data_type_list.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/node_dialog_support.h"
#include "document/doc.h"
#include "registry/modbus_registry.h"
#include "tag/tag_item.h"
#include "tag/tag_owner.h"
#include "tag/usable_values.h"

namespace velmora::tool {
namespace {

constexpr const char* kSection = "ItemProperties";
// Individual Modbus station addresses on a serial line end at 247.
constexpr int kHighestStation = 247;

}  // namespace

CDlgNewVariable::CDlgNewVariable(wxWindow* parent, CDoc& doc)
    : wxDialog(parent, IDD_NEW_VARIABLE, UiLabel("New Internal Tag")), m_doc(doc) {
    Build();
}

CDlgNewVariable::CDlgNewVariable(wxWindow* parent, CDoc& doc, CTagItem& tag)
    : wxDialog(parent, IDD_NEW_VARIABLE, UiLabel("New Internal Tag")), m_doc(doc), m_tag(&tag) {
    Build();
}

// A new variable has no m_tag, and a tag without an owner cannot be a status tag; both give false.
bool CDlgNewVariable::IsStatusTag() const {
    return m_tag && m_tag->GetOwner() && m_tag->GetOwner()->IsCommStatusTag(*m_tag);
}

void CDlgNewVariable::Build() {
    const CDialogProfile profile(kSection);
    CTagItem proposed;
    // Only a new variable takes its values from the profile. An existing tag is shown as it is,
    // and proposed stays unused.
    if (!m_tag) {
        proposed.Name = FreeTagName(profile.ReadText("Name", "VarName_1"), m_doc.Model().Variables().Tags());
        proposed.DataType = profile.ReadInt("DataType", kTypeBoolean);
        proposed.ModbusType = profile.ReadInt("ObjType", kModbusCoils);
        proposed.ModbusAddr = profile.ReadInt("InstanceNum", 1);
        proposed.ModbusID = profile.ReadInt("ModbusID", 1);
    }
    const CTagItem& shown = m_tag ? *m_tag : proposed;
    m_dataType = shown.DataType;
    m_name = new wxTextCtrl(this, IDC_VARIABLE_NAME, Wx(shown.Name));
    m_name->Enable(!IsStatusTag());
    m_dataTypes = MakeDataTypeList(this, IDC_DATA_TYPE, shown.DataType);
    m_modbusType = MakeModbusTypeList(this, IDC_MODBUS_TYPE, shown.ModbusType);
    m_modbusAddr = new wxTextCtrl(this, IDC_MODBUS_ADDRESS, wxString::Format("%d", shown.ModbusAddr));
    m_modbusId = new wxChoice(this, IDC_VARIABLE_MODBUS_ID, wxDefaultPosition, wxDefaultSize, NumberList(kHighestStation));
    // The row number is the station number, here and in TakeValues. A station outside 0 to 247
    // leaves the list without a selection.
    if (shown.ModbusID >= 0 && shown.ModbusID <= kHighestStation) m_modbusId->SetSelection(shown.ModbusID);
    m_description = new wxTextCtrl(this, IDC_DESCRIPTION, Wx(shown.Description));
    m_value = new wxTextCtrl(this, IDC_VARIABLE_VALUE, Wx(shown.Value));

    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->AddGrowableCol(1);
    AddGridRow(grid, this, UiLabel("Tag Name:"), m_name);
    AddGridRow(grid, this, UiLabel("DataType:"), m_dataTypes);
    AddGridRow(grid, this, UiLabel("Modbus Register Type:"), m_modbusType);
    AddGridRow(grid, this, UiLabel("Modbus Register Address:"), m_modbusAddr);
    AddGridRow(grid, this, UiLabel("Modbus ID:"), m_modbusId);
    AddGridRow(grid, this, UiLabel("Description:"), m_description);
    AddGridRow(grid, this, UiLabel("Initial Value:"), m_value);
    FinishDialogLayout(this, grid);
    Bind(wxEVT_BUTTON, &CDlgNewVariable::OnOk, this, wxID_OK);
}

bool CDlgNewVariable::TakeValues() {
    const std::optional<int> modbusAddr = ReadIntField(this, *m_modbusAddr, 1, CModbusRegistry::kAreaSize);
    if (!modbusAddr) return false;
    const std::string name = Utf8(m_name->GetValue());
    if (name.empty()) {
        ShowRefusal(this, UiText(IDS_INPUT_TAG_NAME));
        return false;
    }
    // Without a selection GetSelection gives -1, which becomes station 0; the device lookup below
    // then decides whether that is accepted.
    const int station = std::max(m_modbusId->GetSelection(), 0);
    if (!m_doc.FindDeviceByModbusId(station)) {
        ShowRefusal(this, UiText(IDS_INVALID_MODBUS_ID));
        return false;
    }
    const std::string description = Utf8(m_description->GetValue());
    const std::string value = Utf8(m_value->GetValue());
    if (!CheckTextField(this, "Description", description) || !CheckTextField(this, "Value", value)) return false;
    const int dataType = SelectedDataType(*m_dataTypes, m_dataType);
    if (!RefuseUnusable(this, *m_value, IsUsableInitialValue(dataType, value), IDS_INVALID_INITIAL_VALUE)) return false;
    CDeviceNode& variables = m_doc.Model().Variables();
    // A status tag's name field is disabled, so its name is neither checked again nor compared
    // with the variables.
    if (!IsStatusTag()) {
        if (!CheckNameText(this, name, IDS_INPUT_TAG_NAME)) return false;
        // The edited tag itself is skipped, or keeping its name would count as a duplicate. Case
        // is ignored: "pump" is refused beside "Pump".
        const bool duplicate = std::ranges::any_of(
            variables.Tags(), [&](const CTagItem* other) { return other != m_tag && EqualsIgnoreCase(other->Name, name); });
        if (!CheckNameUnique(this, duplicate)) return false;
    }

    CTagItem* tag = m_tag;
    if (tag) {
        // Must come before the fields change, while the tag still holds the type, address and
        // station it was placed under.
        tag->ReleaseModbusAddress();
    } else {
        m_created = std::make_unique<CTagItem>();
        // The owner is set before PlaceModbusAddress runs. The variable is not added to the
        // owner's tags here; it waits in m_created for TakeNewVariable.
        m_created->SetOwner(&variables);
        tag = m_created.get();
    }
    tag->Name = name;
    tag->DataType = dataType;
    tag->ModbusType = std::max(m_modbusType->GetSelection(), 0);
    tag->ModbusAddr = *modbusAddr;
    tag->Description = description;
    tag->Value = value;
    tag->ModbusID = station;
    tag->PlaceModbusAddress();
    // Both flags follow from the register type: coils give Digital 1 and Writable 1, inputs 1 and
    // 0, holding registers 0 and 1.
    tag->Digital = tag->ModbusType == kModbusCoils || tag->ModbusType == kModbusInputs ? 1 : 0;
    tag->Writable = tag->ModbusType == kModbusCoils || tag->ModbusType == kModbusHoldingRegisters ? 1 : 0;

    const CDialogProfile profile(kSection);
    profile.WriteText("Name", name);
    profile.WriteInt("ModbusID", station);
    profile.WriteInt("DataType", tag->DataType);
    // Type and address are taken from the tag after placing, so the next proposal starts from what
    // the tag really holds.
    profile.WriteInt("ObjType", tag->ModbusType);
    profile.WriteInt("InstanceNum", tag->ModbusAddr);
    return true;
}

void CDlgNewVariable::OnOk(wxCommandEvent&) {
    if (TakeValues()) EndModal(wxID_OK);
}

}  // namespace velmora::tool
