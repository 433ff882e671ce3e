/*
 * Edits a tag of a group, or makes a new one in m_created, with the register types offered by the
 * group's driver. Build fills the controls from the tag or from a proposal based on the profile
 * section of that driver. The data type and mask handlers then decide which mask and scaling
 * controls are available. Scaling and mask live in m_scaling and m_mask while the dialog is open,
 * so Cancel leaves the tag alone. TakeValues checks the input first, then writes the tag, moves
 * its Modbus address and stores the entries for the next proposal.
 */
#include "dialogs/dlg_tag.h"

#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>

#include "app/ui_strings.h"
#include "common/ascii_case.h"
#include "common/number_text.h"
#include "dialogs/data_type_list.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/mask_bit_combo.h"
#include "dialogs/node_dialog_support.h"
#include "dialogs/tag_scaling_page.h"
#include "nodes/driver_node.h"
#include "nodes/group_node.h"
#include "registry/modbus_registry.h"
#include "tag/address_proposal.h"
#include "tag/tag_item.h"
#include "tag/usable_values.h"

namespace velmora::tool {
namespace {

// A static list, so RegistersOf can return a reference that stays valid when there is no driver.
const std::vector<CRegisterDef>& NoRegisters() {
    static const std::vector<CRegisterDef> none;
    return none;
}

const std::vector<CRegisterDef>& RegistersOf(const CGroupNode& owner) {
    const CDriverNode* driver = owner.GetDriver();
    return driver ? driver->Registers() : NoRegisters();
}

// The section is named after the driver's plugin, so the last entries are remembered separately
// for each plugin name.
std::string SectionOf(const CGroupNode& owner) {
    const CDriverNode* driver = owner.GetDriver();
    return driver ? driver->PluginName : std::string();
}

// Scaling maps one numeric range to another, which has no meaning for these three types;
// ApplyDataTypeRule switches it off for them.
bool TakesNoScaling(int dataType) {
    return dataType == kTypeBoolean || dataType == kTypeString || dataType == kTypeTime;
}

wxString ScalingSummary(const CTagScaling& s) {
    return UiFormat(IDS_SCALING_SUMMARY, {FormatGeneral(s.Bias), FormatGeneral(s.MinRawRange), FormatGeneral(s.MaxRawRange),
                                          FormatGeneral(s.MinEngRange), FormatGeneral(s.MaxEngRange)});
}

// The dialog sized anew around rows shown, hidden or grown.
void FitToContents(wxWindow* dialog) { dialog->GetSizer()->SetSizeHints(dialog); }

}  // namespace

CDlgTag::CDlgTag(wxWindow* parent, CGroupNode& owner)
    : wxDialog(parent, IDD_TAG, UiLabel("Tag Properties")), m_owner(owner), m_section(SectionOf(owner)) {
    Build();
}

CDlgTag::CDlgTag(wxWindow* parent, CGroupNode& owner, CTagItem& tag)
    : wxDialog(parent, IDD_TAG, UiLabel("Tag Properties")), m_owner(owner), m_tag(&tag), m_section(SectionOf(owner)) {
    Build();
}

void CDlgTag::Build() {
    const std::vector<CRegisterDef>& registers = RegistersOf(m_owner);
    const CDialogProfile profile(m_section);
    CTagItem proposed;
    if (!m_tag) {
        // Limits a remembered register to the current driver's list: with 4 registers a stored 7
        // becomes 3. An empty list gives 0 rather than -1.
        const int highest = std::max(static_cast<int>(registers.size()) - 1, 0);
        proposed.RegisterID = std::min(profile.ReadInt("RegisterID", 0), highest);
        proposed.Name = FreeTagName(profile.ReadText("TagName", "Tag_1"), m_owner.Tags());
        proposed.EnableSubAddr = profile.ReadInt("EnableSubAddress", 0);
        proposed.Address = profile.ReadText("RegisterAddress", "");
        proposed.SubAddress = static_cast<uint32_t>(profile.ReadInt("SubAddress", 0));
        const CRegisterDef* def = m_owner.FindRegisterById(proposed.RegisterID);
        // A digital register, or a driver without registers, starts with Boolean whatever type was
        // last used. In other cases the remembered type is proposed, Word at first.
        if (registers.empty() || (def && def->IsDigital)) {
            proposed.DataType = kTypeBoolean;
        } else {
            proposed.DataType = profile.ReadInt("DataType", kTypeWord);
        }
        // Works from the register, address, mask and data type set above, so it has to follow
        // them.
        ProposeAddress(proposed);
        proposed.ModbusType = profile.ReadInt("ObjType", kModbusCoils);
        proposed.ModbusAddr = profile.ReadInt("InstanceNum", 1);
        proposed.EnableScaling = profile.ReadInt("EnableScaling", 0);
        proposed.SaveToHistory = profile.ReadInt("Save2History", 0);
        proposed.Scaling.Bias = TextToDouble(profile.ReadText("Bias", "0.0"));
        proposed.Scaling.MinRawRange = TextToDouble(profile.ReadText("minRawRange", "0.0"));
        proposed.Scaling.MaxRawRange = TextToDouble(profile.ReadText("maxRawRange", "10.0"));
        proposed.Scaling.MinEngRange = TextToDouble(profile.ReadText("minEngRange", "0.0"));
        proposed.Scaling.MaxEngRange = TextToDouble(profile.ReadText("maxEngRange", "1.0"));
    }
    const CTagItem& shown = m_tag ? *m_tag : proposed;
    m_registerId = shown.RegisterID;
    m_dataType = shown.DataType;
    m_mask = shown.SubAddress;
    // Working copies: the mask rule and the scaling dialog change these members, and the tag
    // receives its values only in TakeValues.
    m_scaling = shown.Scaling;

    // Made in the order Tab visits them, the name first.
    m_name = new wxTextCtrl(this, IDC_TAG_NAME, Wx(shown.Name));
    auto* collectionBox = new wxStaticBoxSizer(wxVERTICAL, this, UiLabel("Collection"));
    auto* serverBox = new wxStaticBoxSizer(wxVERTICAL, this, UiLabel("Modbus Server"));
    // Controls shown inside a box are created as children of its wxStaticBox, and AddGridRow gets
    // the same parent for their labels.
    wxStaticBox* collectionSide = collectionBox->GetStaticBox();
    wxStaticBox* serverSide = serverBox->GetStaticBox();
    m_register = new wxChoice(collectionSide, IDC_TAG_REGISTER);
    // Rows are added in the order of the register list, so TakeValues can use the selected row as
    // an index into it. If no RegID matches, nothing is selected and OK asks for a register type.
    for (const CRegisterDef& def : registers) {
        const int row = m_register->Append(Wx(def.RegName));
        if (def.RegID == m_registerId) m_register->SetSelection(row);
    }
    m_address = new wxTextCtrl(collectionSide, IDC_TAG_ADDRESS, Wx(shown.Address));
    m_dataTypes = MakeDataTypeList(collectionSide, IDC_DATA_TYPE, shown.DataType);
    m_maskEnable = new wxCheckBox(collectionSide, IDC_TAG_MASK_ENABLE, UiLabel("Mask Value"));
    m_maskEnable->SetValue(shown.EnableSubAddr != 0);
    m_bitsLabel = new wxStaticText(collectionSide, IDC_TAG_BITS_LABEL, UiLabel("Bits:"));
    m_bits = new CMaskBitCombo(collectionSide, IDC_TAG_MASK_BITS);
    m_modbusType = MakeModbusTypeList(serverSide, IDC_MODBUS_TYPE, shown.ModbusType);
    m_modbusAddr = new wxTextCtrl(serverSide, IDC_MODBUS_ADDRESS, wxString::Format("%d", shown.ModbusAddr));
    m_description = new wxTextCtrl(this, IDC_DESCRIPTION, Wx(shown.Description));
    m_history = new wxChoice(this, IDC_TAG_HISTORY, wxDefaultPosition, wxDefaultSize,
                             TextList({"None", "15Seconds", "1Minute", "5Minutes", "15Minutes", "1Hour", "12Hours", "24Hours"}));
    // A value without a row selects nothing, and TakeValues then stores 0, the row "None".
    if (shown.SaveToHistory >= 0 && static_cast<unsigned>(shown.SaveToHistory) < m_history->GetCount())
        m_history->SetSelection(shown.SaveToHistory);
    auto* scalingLabel = new wxStaticText(this, wxID_STATIC, UiLabel("Scaling:"));
    m_scalingEnable = new wxCheckBox(this, IDC_TAG_SCALING_ENABLE, UiLabel("Enable"));
    m_scalingEnable->SetValue(shown.EnableScaling != 0);
    m_setting = new wxButton(this, IDC_TAG_SCALING_SETTING, UiLabel("Setting..."));
    m_summary = new wxStaticText(this, IDC_TAG_SCALING_SUMMARY, wxString());

    auto* name = new wxFlexGridSizer(2, 8, 8);
    name->AddGrowableCol(1);
    AddGridRow(name, this, UiLabel("Name:"), m_name);
    auto* collection = new wxFlexGridSizer(2, 8, 8);
    collection->AddGrowableCol(1);
    AddGridRow(collection, collectionSide, UiLabel("Register Type:"), m_register);
    AddGridRow(collection, collectionSide, UiLabel("Register Address:"), m_address);
    AddGridRow(collection, collectionSide, UiLabel("Data Type:"), m_dataTypes);
    auto* mask = new wxBoxSizer(wxHORIZONTAL);
    mask->Add(m_maskEnable, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    mask->Add(m_bitsLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    mask->Add(m_bits, 1, wxEXPAND);
    collectionBox->Add(collection, 0, wxEXPAND | wxALL, 4);
    collectionBox->Add(mask, 0, wxEXPAND | wxALL, 4);
    auto* server = new wxFlexGridSizer(2, 8, 8);
    server->AddGrowableCol(1);
    AddGridRow(server, serverSide, UiLabel("Register Type:"), m_modbusType);
    AddGridRow(server, serverSide, UiLabel("Register Address:"), m_modbusAddr);
    serverBox->Add(server, 0, wxEXPAND | wxALL, 4);
    auto* other = new wxFlexGridSizer(2, 8, 8);
    other->AddGrowableCol(1);
    AddGridRow(other, this, UiLabel("Description:"), m_description);
    AddGridRow(other, this, UiLabel("History Save:"), m_history);
    auto* scaling = new wxBoxSizer(wxHORIZONTAL);
    scaling->Add(m_scalingEnable, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    scaling->Add(m_setting);
    other->Add(scalingLabel, 0, wxALIGN_CENTER_VERTICAL);
    other->Add(scaling);
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(name, 0, wxEXPAND | wxBOTTOM, 8);
    body->Add(collectionBox, 0, wxEXPAND | wxBOTTOM, 8);
    body->Add(serverBox, 0, wxEXPAND | wxBOTTOM, 8);
    body->Add(other, 0, wxEXPAND | wxBOTTOM, 8);
    body->Add(m_summary, 0, wxEXPAND);
    FinishDialogLayout(this, body);

    ShowScaling(m_scalingEnable->GetValue());
    ApplyDataTypeRule();
    // For a type without mask bits this call must be left out: the mask box is off then, and
    // ApplyMaskRule would enable the scaling box that ApplyDataTypeRule may just have disabled.
    if (MaskBitCountOf(CurrentDataType()) > 0) ApplyMaskRule();

    // Bound after the first pass over the rules, which Build runs itself because setting values
    // from code sends no such events.
    m_dataTypes->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ApplyDataTypeRule(); });
    m_maskEnable->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ApplyMaskRule(); });
    m_scalingEnable->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ShowScaling(m_scalingEnable->GetValue()); });
    m_setting->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnScalingSetting(); });
    Bind(wxEVT_BUTTON, &CDlgTag::OnOk, this, wxID_OK);
    m_name->SetFocus();
}

// Offers the address that follows the last entry. ProposeTagAddress is asked first, with the tags
// of the whole device, or of this group alone when it has no device; its answer sets both address
// and mask. Without an answer an unmasked tag gets a free address among the group's own tags,
// while a masked one keeps the remembered address.
void CDlgTag::ProposeAddress(CTagItem& proposed) const {
    const CGroupNode* device = m_owner.GetDevice();
    std::vector<CTagItem*> deviceTags;
    (device ? *device : m_owner).CollectTags(deviceTags);
    if (const std::optional<TagAddressProposal> next = ProposeTagAddress(proposed, deviceTags)) {
        proposed.Address = next->address;
        proposed.SubAddress = next->mask;
    } else if (!proposed.EnableSubAddr) {
        // Masked tags may share an address; others are offered the next free one.
        proposed.Address = FreeTagAddress(proposed.Address, proposed.RegisterID, m_owner.Tags());
    }
}

int CDlgTag::CurrentDataType() const { return SelectedDataType(*m_dataTypes, m_dataType); }

// Shows the summary only while scaling is on. The dialog is fitted again because the text changes
// the size its rows need. m_scaling is kept when scaling is off, so switching it on again brings
// the same numbers back.
void CDlgTag::ShowScaling(bool on) {
    m_setting->Enable(on);
    m_summary->SetLabel(on ? ScalingSummary(m_scaling) : wxString());
    FitToContents(this);
}

void CDlgTag::SwitchScalingOff() {
    m_scalingEnable->SetValue(false);
    ShowScaling(false);
}

// Adapts the mask and scaling controls to the selected data type. Without mask bits the mask row
// is hidden and its box cleared, so a hidden mask cannot stay on. Types that take no scaling have
// it switched off and locked.
void CDlgTag::ApplyDataTypeRule() {
    const int dataType = CurrentDataType();
    const int bits = MaskBitCountOf(dataType);
    // Saves the bits chosen so far before Fill rebuilds the list for the new type. On the first
    // call the list is still empty, and reading it would lose the mask that Build took from the
    // tag.
    if (m_bits->GetCount() > 0) m_mask = m_bits->GetMask();
    for (wxWindow* control : {static_cast<wxWindow*>(m_maskEnable), static_cast<wxWindow*>(m_bitsLabel),
                              static_cast<wxWindow*>(m_bits)}) {
        control->Show(bits > 0);
    }
    if (bits > 0) {
        m_bits->Fill(bits, m_mask);
    } else {
        m_maskEnable->SetValue(false);
    }
    if (TakesNoScaling(dataType)) {
        SwitchScalingOff();
        m_scalingEnable->Disable();
    } else {
        m_scalingEnable->Enable();
    }
    FitToContents(this);
}

// Turning the mask on clears and locks scaling. Turning it off only unlocks the scaling box; it is
// not ticked again.
void CDlgTag::ApplyMaskRule() {
    const bool on = m_maskEnable->GetValue();
    m_bitsLabel->Enable(on);
    m_bits->Enable(on);
    if (on) {
        SwitchScalingOff();
        m_scalingEnable->Disable();
    } else {
        m_scalingEnable->Enable();
    }
}

// The five numbers go to the profile as soon as the scaling dialog is accepted, so they are
// proposed for the next new tag even if this dialog is cancelled. The tag itself gets them only in
// TakeValues.
void CDlgTag::OnScalingSetting() {
    if (!EditTagScaling(this, m_scaling)) return;
    ShowScaling(m_scalingEnable->GetValue());
    const CDialogProfile profile(m_section);
    profile.WriteText("Bias", FormatShortest(m_scaling.Bias));
    profile.WriteText("minRawRange", FormatShortest(m_scaling.MinRawRange));
    profile.WriteText("maxRawRange", FormatShortest(m_scaling.MaxRawRange));
    profile.WriteText("minEngRange", FormatShortest(m_scaling.MinEngRange));
    profile.WriteText("maxEngRange", FormatShortest(m_scaling.MaxEngRange));
}

// Returns the first tag of the group that passes the test, or null. The edited tag is left out, so
// it never conflicts with itself; for a new tag m_tag is null and the whole group is searched.
template <class Test>
const CTagItem* CDlgTag::OtherTagMatching(Test&& test) const {
    const auto found =
        std::ranges::find_if(m_owner.Tags(), [&](const CTagItem* other) { return other != m_tag && test(*other); });
    return found == m_owner.Tags().end() ? nullptr : *found;
}

// Two tags clash when register type and address both match, ignoring case: "d10" meets "D10" of
// the same register, but not of another one. Masked tags count too, so an unmasked tag cannot take
// an address that a masked one already uses.
bool CDlgTag::CheckAddressUnique(int registerId, const std::string& address) {
    const CTagItem* other = OtherTagMatching([&](const CTagItem& tag) {
        return tag.RegisterID == registerId && EqualsIgnoreCase(tag.Address, address);
    });
    if (!other) return true;
    ShowRefusal(this, UiFormat(IDS_DEVICE_ADDRESS_EXISTS, {address, other->Name}));
    m_address->SetFocus();
    return false;
}

// The checks come before the first write, so a refusal changes neither an existing tag nor
// m_created.
bool CDlgTag::TakeValues() {
    const std::optional<int> modbusAddr = ReadIntField(this, *m_modbusAddr, 1, CModbusRegistry::kAreaSize);
    if (!modbusAddr) return false;
    const std::string name = Utf8(m_name->GetValue());
    if (!CheckNameText(this, name, IDS_INPUT_TAG_NAME)) return false;
    const int registerRow = m_register->GetSelection();
    if (registerRow == wxNOT_FOUND) {
        ShowRefusal(this, UiText(IDS_SELECT_REGISTER_TYPE));
        return false;
    }
    // The row was found above, so the register list is not empty and the index is valid.
    const CRegisterDef& def = RegistersOf(m_owner)[static_cast<std::size_t>(registerRow)];
    const int dataType = CurrentDataType();
    const bool maskOn = m_maskEnable->GetValue();
    const uint32_t mask = m_bits->GetMask();
    const std::string address = Utf8(m_address->GetValue());
    const std::string description = Utf8(m_description->GetValue());
    if (!CheckTextField(this, "RegAddress", address) || !CheckTextField(this, "Description", description)) return false;
    if (!RefuseUnusable(this, *m_address, IsUsableRegisterAddress(address), IDS_INVALID_REGISTER_ADDRESS)) return false;
    // With the mask on, at least one bit must be chosen; with it off, a mask of 0 is accepted.
    if (!RefuseUnusable(this, *m_bits, !maskOn || mask != 0, IDS_SELECT_MASK_BITS)) return false;
    const CTagItem* sameName =
        OtherTagMatching([&](const CTagItem& other) { return EqualsIgnoreCase(other.Name, name); });
    if (!CheckNameUnique(this, sameName != nullptr)) return false;
    // Masked tags skip this check, since several of them may read different bits at one address.
    if (!maskOn && !CheckAddressUnique(def.RegID, address)) return false;

    CTagItem* tag = m_tag;
    if (tag) {
        // Released before the type and address below change, while the tag still describes the
        // place it occupies.
        tag->ReleaseModbusAddress();
    } else {
        m_created = std::make_unique<CTagItem>();
        // The new tag knows its group before it is placed, but is not added to the group's tags
        // here.
        m_created->SetOwner(&m_owner);
        tag = m_created.get();
    }
    tag->Name = name;
    tag->RegisterID = def.RegID;
    // Name, Digital and Writable are copied from the register definition, so they always match the
    // RegisterID set with them.
    tag->RegisterName = def.RegName;
    tag->Digital = def.IsDigital;
    tag->Writable = def.Writable;
    tag->Address = address;
    tag->DataType = dataType;
    tag->EnableSubAddr = maskOn ? 1 : 0;
    tag->SubAddress = mask;
    // Without a selection GetSelection gives -1, which is raised to 0, the first row; the history
    // choice below is treated the same way.
    tag->ModbusType = std::max(m_modbusType->GetSelection(), 0);
    tag->ModbusAddr = *modbusAddr;
    tag->Description = description;
    tag->EnableScaling = m_scalingEnable->GetValue() ? 1 : 0;
    tag->SaveToHistory = std::max(m_history->GetSelection(), 0);
    // Needs the new type and address, so it follows them.
    tag->PlaceModbusAddress();
    tag->ApplyConsistencyRules();
    // Set after ApplyConsistencyRules, so the tag ends up with the numbers held by the dialog
    // whatever the rules did to the scaling.
    tag->Scaling = m_scaling;

    const CDialogProfile profile(m_section);
    profile.WriteText("TagName", name);
    profile.WriteInt("RegisterID", def.RegID);
    profile.WriteText("RegisterAddress", address);
    profile.WriteInt("DataType", dataType);
    // The flags are read back from the tag, so the profile remembers them as they stand after the
    // consistency rules, not as they were ticked.
    profile.WriteInt("EnableSubAddress", tag->EnableSubAddr);
    // A mask with its top bit set becomes negative here: 0xFFFFFFFF is stored as -1, and the cast
    // in Build turns it back into 0xFFFFFFFF.
    profile.WriteInt("SubAddress", static_cast<int>(tag->SubAddress));
    profile.WriteInt("ObjType", tag->ModbusType);
    profile.WriteInt("InstanceNum", tag->ModbusAddr);
    profile.WriteInt("EnableScaling", tag->EnableScaling);
    profile.WriteInt("Save2History", tag->SaveToHistory);
    return true;
}

void CDlgTag::OnOk(wxCommandEvent&) {
    // After a refusal the dialog stays open with the entries as typed.
    if (TakeValues()) EndModal(wxID_OK);
}

}  // namespace velmora::tool
