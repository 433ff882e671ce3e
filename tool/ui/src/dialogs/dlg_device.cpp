/*
 * Creates or edits a device under a channel, including its Modbus station and the byte orders of
 * its values. Build shows either the edited device or a temporary one filled from remembered
 * values, and a null m_device marks create mode. On OK, TakeValues checks the input first, then
 * writes the same set of fields to the edited or new device and remembers them for the plug-in.
 * Changing the station is more than setting a number: ChangeStation also takes the tags' address
 * registrations out and enters them again. A new device stays in m_created until the caller takes
 * it.
 */
#include "dialogs/dlg_device.h"

#include <wx/sizer.h>
#include <wx/statbox.h>

#include <climits>

#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/node_dialog_support.h"
#include "document/doc.h"
#include "tag/tag_item.h"
#include "tag/usable_values.h"

namespace velmora::tool {
namespace {

// The highest address Modbus gives to a single device on a line.
constexpr int kHighestStation = 247;
constexpr int kMaxDelay = 60000;

// The device and the profile store the row, not the text, so reordering this list would change the
// meaning of saved devices. Row 0 is 4321 and row 7 is 1234.
wxArrayString ByteOrders() {
    return TextList({"4321", "4312", "3421", "3412", "2143", "2134", "1243", "1234"});
}

// A row outside the list falls back to row 0, so an order choice always has a selection and
// TakeValues can store it without a check.
wxChoice* MakeOrder(wxWindow* parent, int id, const wxArrayString& items, int row) {
    auto* choice = new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, items);
    choice->SetSelection(row >= 0 && static_cast<unsigned>(row) < items.size() ? row : 0);
    return choice;
}

wxTextCtrl* MakeNumber(wxWindow* parent, int id, int value) {
    return new wxTextCtrl(parent, id, wxString::Format("%d", value));
}

// Calls fn(tag) for the device's own tags and those of its groups.
template <class Fn>
void ForEachDeviceTag(const CDeviceNode& device, Fn&& fn) {
    for (CTagItem* tag : device.Tags()) fn(*tag);
    for (const CGroupNode* group : device.Groups())
        for (CTagItem* tag : group->Tags()) fn(*tag);
}

}  // namespace

CDlgDevice::CDlgDevice(wxWindow* parent, CDoc& doc, CChannelNode& channel)
    : wxDialog(parent, IDD_DEVICE, UiLabel("Device Properties")), m_doc(doc), m_channel(channel) {
    Build();
}

// The device must already be under a channel, as m_channel is a reference bound to it here.
CDlgDevice::CDlgDevice(wxWindow* parent, CDoc& doc, CDeviceNode& device)
    : wxDialog(parent, IDD_DEVICE, UiLabel("Device Properties")), m_doc(doc), m_channel(*device.GetChannel()), m_device(&device) {
    Build();
}

void CDlgDevice::Build() {
    const CDriverNode& driver = *m_channel.GetDriver();
    const CProtocolDefaults& defaults = driver.Defaults;
    const CDialogProfile profile(driver.PluginName);
    m_showSwap = defaults.ShowSwap != 0;
    // Holds the starting values for create mode, so the controls below have one source in both
    // modes. It has to live as long as shown, which may refer to it. In edit mode it is filled but
    // not displayed.
    CDeviceNode fallback(m_doc.Model());
    fallback.Name = profile.ReadText("DeviceName", "Device_1");
    fallback.StationID = profile.ReadText("StationID", defaults.StationID);
    fallback.DeviceID = profile.ReadInt("ModbusID", 1);
    fallback.WordAdjacentSpan = profile.ReadInt("WORD_ADJACENT_SPAN", defaults.WordAdjacentSpan);
    fallback.WordMaxSpan = profile.ReadInt("WORD_MAX_SPAN", defaults.WordMaxSpan);
    fallback.BitAdjacentSpan = profile.ReadInt("BIT_ADJACENT_SPAN", defaults.BitAdjacentSpan);
    fallback.BitMaxSpan = profile.ReadInt("BIT_MAX_SPAN", defaults.BitMaxSpan);
    fallback.WordSwap = profile.ReadInt("WordSwap", 0);
    fallback.DWordSwap = profile.ReadInt("DWordSwap", 0);
    fallback.FloatSwap = profile.ReadInt("FloatSwap", 0);
    fallback.IntervalDelay = profile.ReadInt("IntervalDelay", defaults.IntervalDelay);
    fallback.WriteDelay = profile.ReadInt("WriteDelay", defaults.WriteDelay);
    const CDeviceNode& shown = m_device ? *m_device : fallback;

    m_name = new wxTextCtrl(this, IDC_NODE_NAME, Wx(shown.Name));
    m_stationId = new wxTextCtrl(this, IDC_DEVICE_STATION_ID, Wx(shown.StationID));
    m_modbusId = new wxChoice(this, IDC_DEVICE_MODBUS_ID, wxDefaultPosition, wxDefaultSize, NumberList(kHighestStation));
    // The row is the station number itself, so station 17 selects row 17. A number outside 0 to
    // 247 selects nothing, which TakeValues later reads as 0.
    if (shown.DeviceID >= 0 && shown.DeviceID <= kHighestStation) m_modbusId->SetSelection(shown.DeviceID);
    m_intervalDelay = MakeNumber(this, IDC_DEVICE_INTERVAL_DELAY, shown.IntervalDelay);
    m_writeDelay = MakeNumber(this, IDC_DEVICE_WRITE_DELAY, shown.WriteDelay);
    m_wordSwap = MakeOrder(this, IDC_DEVICE_WORD_SWAP, TextList({"21", "12"}), shown.WordSwap);
    m_dwordSwap = MakeOrder(this, IDC_DEVICE_DWORD_SWAP, ByteOrders(), shown.DWordSwap);
    m_floatSwap = MakeOrder(this, IDC_DEVICE_FLOAT_SWAP, ByteOrders(), shown.FloatSwap);

    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->AddGrowableCol(1);
    AddGridRow(grid, this, UiLabel("Name:"), m_name);
    AddGridRow(grid, this, UiLabel("Device ID:"), m_stationId);
    AddGridRow(grid, this, UiLabel("Modbus Station:"), m_modbusId);
    AddGridRow(grid, this, UiLabel("Delay Between Polls (ms):"), m_intervalDelay);
    AddGridRow(grid, this, UiLabel("Delay After Write (ms):"), m_writeDelay);
    auto* bulk = new wxStaticBoxSizer(wxVERTICAL, this, UiLabel("Bulk Transfer"));
    // The span fields and their labels are children of the box, not of the dialog, as wxWidgets
    // advises for controls placed inside a static box.
    wxStaticBox* bulkBox = bulk->GetStaticBox();
    m_wordAdjacent = MakeNumber(bulkBox, IDC_DEVICE_WORD_ADJACENT, shown.WordAdjacentSpan);
    m_wordMax = MakeNumber(bulkBox, IDC_DEVICE_WORD_MAX, shown.WordMaxSpan);
    m_bitAdjacent = MakeNumber(bulkBox, IDC_DEVICE_BIT_ADJACENT, shown.BitAdjacentSpan);
    m_bitMax = MakeNumber(bulkBox, IDC_DEVICE_BIT_MAX, shown.BitMaxSpan);
    auto* spans = new wxFlexGridSizer(2, 8, 8);
    spans->AddGrowableCol(1);
    AddGridRow(spans, bulkBox, UiLabel("Word Adjacent Span:"), m_wordAdjacent);
    AddGridRow(spans, bulkBox, UiLabel("Word Max Span:"), m_wordMax);
    AddGridRow(spans, bulkBox, UiLabel("Bit Adjacent Span:"), m_bitAdjacent);
    AddGridRow(spans, bulkBox, UiLabel("Bit Max Span:"), m_bitMax);
    bulk->Add(spans, 1, wxEXPAND | wxALL, 4);
    auto* orders = new wxFlexGridSizer(2, 8, 8);
    orders->AddGrowableCol(1);
    wxStaticText* labels[3] = {};
    AddGridRow(orders, this, UiLabel("2 Bytes Integer Order:"), m_wordSwap, &labels[0]);
    AddGridRow(orders, this, UiLabel("4 Bytes Integer Order:"), m_dwordSwap, &labels[1]);
    AddGridRow(orders, this, UiLabel("4 Bytes Float Order:"), m_floatSwap, &labels[2]);
    // The order controls are created even when they are not shown, so their pointers stay valid.
    // The labels are hidden with them, and this happens before the layout because sizers give
    // hidden windows no room.
    for (wxWindow* control : {static_cast<wxWindow*>(labels[0]), static_cast<wxWindow*>(labels[1]),
                              static_cast<wxWindow*>(labels[2]), static_cast<wxWindow*>(m_wordSwap),
                              static_cast<wxWindow*>(m_dwordSwap), static_cast<wxWindow*>(m_floatSwap)}) {
        control->Show(m_showSwap);
    }

    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(grid, 0, wxEXPAND);
    body->Add(bulk, 0, wxEXPAND | wxTOP | wxBOTTOM, 12);
    body->Add(orders, 0, wxEXPAND);
    FinishDialogLayout(this, body);
    Bind(wxEVT_BUTTON, &CDlgDevice::OnOk, this, wxID_OK);
}

// Works in strict order: registrations are released while the device still has its old station and
// unit, then the number and unit change, then the tags enter their addresses again. Setting
// DeviceID first would leave the release working from the new station. The status tag is optional
// and is handled apart from the device's own and group tags.
void CDlgDevice::ChangeStation(CDeviceNode& device, int station) {
    // An equal number is not enough to stop here. A new device may already hold the chosen station
    // but have no unit, and it must still be attached.
    if (device.DeviceID == station && device.GetUnit() != kNoUnit) return;
    CTagItem* status = device.GetStatusTag();
    ForEachDeviceTag(device, [](CTagItem& tag) { tag.ReleaseModbusAddress(); });
    if (status) status->ReleaseModbusAddress();
    device.DeviceID = station;
    device.AttachUnit();
    // The status tag keeps its own copy of the station, which must be current before it enters its
    // address.
    if (status) status->ModbusID = station;
    ForEachDeviceTag(device, [](CTagItem& tag) { tag.EnterModbusAddress(); });
    if (status) status->EnterModbusAddress();
}

bool CDlgDevice::TakeValues() {
    // The order of the fields ties them to the indexes used below: numbers[0] is the poll delay
    // and numbers[3] the word maximum span. The loop stops at the first bad number, before
    // anything is written.
    std::optional<int> numbers[6];
    const std::pair<wxTextCtrl*, int> fields[6] = {{m_intervalDelay, kMaxDelay}, {m_writeDelay, kMaxDelay},
                                                  {m_wordAdjacent, INT_MAX},     {m_wordMax, INT_MAX},
                                                  {m_bitAdjacent, INT_MAX},      {m_bitMax, INT_MAX}};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        numbers[i] = ReadIntField(this, *fields[i].first, 0, fields[i].second);
        if (!numbers[i]) return false;
    }
    const std::string name = Utf8(m_name->GetValue());
    if (!CheckNameText(this, name, IDS_INPUT_DEVICE_NAME)) return false;
    const std::string stationId = Utf8(m_stationId->GetValue());
    if (!RefuseUnusable(this, *m_stationId, IsUsableStation(stationId), IDS_INVALID_STATION)) return false;
    // Names have to be unique within the channel only; the edited device may match itself.
    const CDeviceNode* same = m_channel.Devices().FindByName(name);
    if (!CheckNameUnique(this, same && same != m_device)) return false;

    CDeviceNode* device = m_device;
    if (!device) {
        m_created = std::make_unique<CDeviceNode>(m_doc.Model());
        m_created->SetParent(&m_channel);
        device = m_created.get();
    }
    const int station = std::max(m_modbusId->GetSelection(), 0);
    device->Name = name;
    device->StationID = stationId;
    // A new device has its parent channel by now and gets its unit through this call, like an
    // edited one that moves.
    ChangeStation(*device, station);
    device->IntervalDelay = *numbers[0];
    device->WriteDelay = *numbers[1];
    device->WordAdjacentSpan = *numbers[2];
    device->WordMaxSpan = *numbers[3];
    device->BitAdjacentSpan = *numbers[4];
    device->BitMaxSpan = *numbers[5];
    // When the orders are hidden, 0 replaces whatever the device held before, and the profile
    // lines below remember that 0 too.
    device->WordSwap = m_showSwap ? m_wordSwap->GetSelection() : 0;
    device->DWordSwap = m_showSwap ? m_dwordSwap->GetSelection() : 0;
    device->FloatSwap = m_showSwap ? m_floatSwap->GetSelection() : 0;

    const CDialogProfile profile(m_channel.GetDriver()->PluginName);
    profile.WriteText("DeviceName", name);
    profile.WriteText("StationID", device->StationID);
    profile.WriteInt("ModbusID", station);
    profile.WriteInt("WORD_ADJACENT_SPAN", device->WordAdjacentSpan);
    profile.WriteInt("WORD_MAX_SPAN", device->WordMaxSpan);
    profile.WriteInt("BIT_ADJACENT_SPAN", device->BitAdjacentSpan);
    profile.WriteInt("BIT_MAX_SPAN", device->BitMaxSpan);
    profile.WriteInt("WordSwap", device->WordSwap);
    profile.WriteInt("DWordSwap", device->DWordSwap);
    profile.WriteInt("FloatSwap", device->FloatSwap);
    profile.WriteInt("IntervalDelay", device->IntervalDelay);
    profile.WriteInt("WriteDelay", device->WriteDelay);
    return true;
}

// A refusal leaves the dialog open, so the user can correct the input.
void CDlgDevice::OnOk(wxCommandEvent&) {
    if (TakeValues()) EndModal(wxID_OK);
}

}  // namespace velmora::tool
