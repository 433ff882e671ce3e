/*
 * Lets the user create or edit a network or serial channel of a driver. Both dialogs work alike:
 * the constructor picks the mode, Build fills the controls from the edited channel or from values
 * remembered for the driver's plug-in, and OK runs TakeValues, which must succeed before the
 * dialog closes. A null m_channel marks create mode. TakeValues finishes its checks before it
 * writes to a channel, so a refusal leaves the model unchanged. A new channel waits in m_created
 * until the caller collects it with TakeNewChannel.
 */
#include "dialogs/dlg_channel.h"

#include <wx/sizer.h>

#include <algorithm>
#include <array>
#include <climits>

#include "app/ui_strings.h"
#include "common/ipv4_text.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/node_dialog_support.h"
#include "dialogs/text_widths.h"
#include "document/doc.h"

namespace velmora::tool {
namespace {

constexpr int kPortCount = 99;
// The profile remembers a row of this table while a channel stores the rate itself. Inserting a
// rate in the middle would shift remembered rows: 5 means 9600 now.
constexpr std::array kBaudRates{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200};
constexpr int kMinNetworkTimeout = 100;
constexpr int kMinSerialTimeout = 10;
constexpr int kMaxSerialTimeout = 60000;
constexpr int kMaxPort = 65535;
constexpr int kTwoStopBits = 2;

// Row 0 is COM1 and row 98 is COM99. The model stores the row, so a stored port is the COM number
// minus one.
wxArrayString PortNames() {
    wxArrayString list;
    for (int port = 1; port <= kPortCount; ++port) list.Add(wxString::Format("COM%d", port));
    return list;
}

wxArrayString BaudTexts() {
    wxArrayString list;
    for (int rate : kBaudRates) list.Add(wxString::Format("%d", rate));
    return list;
}

// Finds the row of a rate, such as 5 for 9600. A rate outside the table gives wxNOT_FOUND, which
// leaves the choice empty and makes TakeValues keep the channel's old rate.
int BaudRow(int rate) {
    const auto found = std::ranges::find(kBaudRates, rate);
    return found == kBaudRates.end() ? wxNOT_FOUND : static_cast<int>(found - kBaudRates.begin());
}

// A row outside the list selects nothing instead of falling back to the first item, so code that
// reads these choices has to handle wxNOT_FOUND.
wxChoice* MakeChoice(wxWindow* parent, int id, const wxArrayString& items, int row) {
    auto* choice = new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, items);
    if (row >= 0 && static_cast<unsigned>(row) < items.size()) choice->SetSelection(row);
    return choice;
}

// No other channel of the driver has the name.
bool CheckChannelSibling(wxWindow* dialog, const CDriverNode& driver, const CChannelNode* self, const std::string& name) {
    // The search can find the edited channel itself, which may keep its name. In create mode self
    // is null, so any match is a clash.
    const CChannelNode* same = driver.Channels().FindByName(name);
    return CheckNameUnique(dialog, same && same != self);
}

}  // namespace

// Network channel

CDlgNetWork::CDlgNetWork(wxWindow* parent, CDoc& doc, CDriverNode& driver)
    : wxDialog(parent, IDD_NETWORK, UiLabel("Network Communication Configuration")), m_doc(doc), m_driver(driver) {
    Build();
}

// The channel must already belong to a driver, because m_driver is a reference bound to it here.
CDlgNetWork::CDlgNetWork(wxWindow* parent, CDoc& doc, CNetWorkChannel& channel)
    : wxDialog(parent, IDD_NETWORK, UiLabel("Network Communication Configuration")),
      m_doc(doc),
      m_driver(*channel.GetDriver()),
      m_channel(&channel) {
    Build();
}

void CDlgNetWork::Build() {
    const CDialogProfile profile(m_driver.PluginName);
    const CProtocolDefaults& defaults = m_driver.Defaults;
    // In create mode each field starts with the value last accepted for this plug-in, with a
    // default as the second choice. In edit mode the profile is not consulted.
    const std::string name = m_channel ? m_channel->Name : profile.ReadText("NetWorkName", "Channel_1");
    const std::string ip = m_channel ? m_channel->IP : profile.ReadText("IP", defaults.IP);
    const int port = m_channel ? m_channel->Port : profile.ReadInt("Port", defaults.Port);
    const int timeout = m_channel ? m_channel->TimeOut : profile.ReadInt("NetWorkTimeOuts", defaults.TimeOut);
    m_name = new wxTextCtrl(this, IDC_NODE_NAME, Wx(name));
    m_ip = new wxTextCtrl(this, IDC_NETWORK_IP, Wx(ip));
    FitText(*m_ip, kWidestAddress);
    m_port = new wxTextCtrl(this, IDC_NETWORK_PORT, wxString::Format("%d", port));
    m_timeout = new wxTextCtrl(this, IDC_CHANNEL_TIMEOUT, wxString::Format("%d", timeout));
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->AddGrowableCol(1);
    AddGridRow(grid, this, UiLabel("Name:"), m_name);
    AddGridRow(grid, this, UiLabel("IP Address:"), m_ip);
    AddGridRow(grid, this, UiLabel("Port:"), m_port);
    AddGridRow(grid, this, UiLabel("Response Timeout (ms):"), m_timeout);
    FinishDialogLayout(this, grid);
    Bind(wxEVT_BUTTON, &CDlgNetWork::OnOk, this, wxID_OK);
}

bool CDlgNetWork::TakeValues() {
    // Port 0 is refused here; 1 to 65535 pass.
    const std::optional<int> port = ReadIntField(this, *m_port, 1, kMaxPort);
    if (!port) return false;
    const std::optional<int> timeout = ReadIntField(this, *m_timeout, 0, INT_MAX);
    if (!timeout) return false;
    const std::string name = Utf8(m_name->GetValue());
    const std::string ip = Utf8(m_ip->GetValue());
    if (!CheckNameText(this, name, IDS_INPUT_CHANNEL_NAME)) return false;
    if (ip.empty()) {
        ShowRefusal(this, UiText(IDS_INPUT_IP));
        return false;
    }
    if (!RefuseUnusable(this, *m_ip, IsDottedIPv4(ip), IDS_INVALID_IP)) return false;
    if (!CheckChannelSibling(this, m_driver, m_channel, name)) return false;

    CNetWorkChannel* channel = m_channel;
    if (!channel) {
        // m_created owns the new channel. If nobody calls TakeNewChannel, the channel is deleted
        // with the dialog.
        m_created = std::make_unique<CNetWorkChannel>(m_doc.Model());
        m_created->SetParent(&m_driver);
        channel = m_created.get();
    }
    channel->Name = name;
    channel->IP = ip;
    channel->Port = *port;
    // A short timeout is raised, not refused: 40 becomes 100, while 250 stays 250.
    channel->TimeOut = std::max(*timeout, kMinNetworkTimeout);

    // Edits are remembered as well as creations, so the next new channel starts from them. The
    // timeout saved is the raised one, not the typed one.
    const CDialogProfile profile(m_driver.PluginName);
    profile.WriteText("NetWorkName", name);
    profile.WriteText("IP", ip);
    profile.WriteInt("Port", *port);
    profile.WriteInt("NetWorkTimeOuts", channel->TimeOut);
    return true;
}

// Gives null in edit mode, before a successful OK, and on a second call, since the pointer is
// moved out.
std::unique_ptr<CChannelNode> CDlgNetWork::TakeNewChannel() { return std::move(m_created); }

// After a refusal the dialog stays open with the typed text. The event is not skipped, so
// wxDialog's own OK handling does not close it behind this check.
void CDlgNetWork::OnOk(wxCommandEvent&) {
    if (TakeValues()) EndModal(wxID_OK);
}

// Serial channel

CDlgSerialPort::CDlgSerialPort(wxWindow* parent, CDoc& doc, CDriverNode& driver)
    : wxDialog(parent, IDD_SERIAL_PORT, UiLabel("Serial Port Communication Configuration")), m_doc(doc), m_driver(driver) {
    Build();
}

CDlgSerialPort::CDlgSerialPort(wxWindow* parent, CDoc& doc, CSerialPortChannel& channel)
    : wxDialog(parent, IDD_SERIAL_PORT, UiLabel("Serial Port Communication Configuration")),
      m_doc(doc),
      m_driver(*channel.GetDriver()),
      m_channel(&channel) {
    Build();
}

void CDlgSerialPort::Build() {
    const CDialogProfile profile(m_driver.PluginName);
    const CProtocolDefaults& defaults = m_driver.Defaults;
    std::string name;
    // Except for the timeout, these numbers are rows of the choices below. Channel values are
    // turned into rows here and back into values in TakeValues.
    int port = 0, baud = 0, dataBits = 0, flow = 0, stopBits = 0, parity = 0, timeout = 0;
    if (m_channel) {
        name = m_channel->Name;
        port = m_channel->Port;
        baud = BaudRow(m_channel->Baud);
        dataBits = m_channel->DataBits == 7 ? 0 : 1;
        flow = m_channel->Flow;
        // One stop bit is stored as 0 and two as 2. Any nonzero value shows as row 1, which
        // TakeValues writes back as 2.
        stopBits = m_channel->Stop == 0 ? 0 : 1;
        parity = m_channel->Parity;
        timeout = m_channel->TimeOut;
    } else {
        name = profile.ReadText("SerialPortName", "Channel_1");
        port = profile.ReadInt("Port", 0);
        baud = profile.ReadInt("Baud", defaults.BaudIndex);
        dataBits = profile.ReadInt("DataBits", defaults.DataBitsIndex);
        flow = profile.ReadInt("Flow", defaults.Flow);
        stopBits = profile.ReadInt("StopBits", defaults.StopIndex);
        parity = profile.ReadInt("Parity", defaults.Parity);
        timeout = profile.ReadInt("TimeOuts", defaults.TimeOut);
    }
    m_name = new wxTextCtrl(this, IDC_NODE_NAME, Wx(name));
    m_port = MakeChoice(this, IDC_SERIAL_PORT, PortNames(), port);
    m_baud = MakeChoice(this, IDC_SERIAL_BAUD, BaudTexts(), baud);
    m_dataBits = MakeChoice(this, IDC_SERIAL_DATABITS, TextList({"7", "8"}), dataBits);
    m_flow = MakeChoice(this, IDC_SERIAL_FLOW, TextList({"None", "RTS/CTS"}), flow);
    m_stopBits = MakeChoice(this, IDC_SERIAL_STOPBITS, TextList({"1", "2"}), stopBits);
    m_parity = MakeChoice(this, IDC_SERIAL_PARITY, TextList({"None", "Odd", "Even"}), parity);
    m_timeout = new wxTextCtrl(this, IDC_CHANNEL_TIMEOUT, wxString::Format("%d", timeout));
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->AddGrowableCol(1);
    AddGridRow(grid, this, UiLabel("Name:"), m_name);
    AddGridRow(grid, this, UiLabel("Port:"), m_port);
    AddGridRow(grid, this, UiLabel("Baud Rate:"), m_baud);
    AddGridRow(grid, this, UiLabel("Data Bits:"), m_dataBits);
    AddGridRow(grid, this, UiLabel("Flow Control:"), m_flow);
    AddGridRow(grid, this, UiLabel("Stop Bits:"), m_stopBits);
    AddGridRow(grid, this, UiLabel("Parity:"), m_parity);
    AddGridRow(grid, this, UiLabel("Response Timeout (ms):"), m_timeout);
    FinishDialogLayout(this, grid);
    Bind(wxEVT_BUTTON, &CDlgSerialPort::OnOk, this, wxID_OK);
}

// ComPort counts from 0 like a channel's Port, so the two compare directly, and the message adds
// 1: a stored 2 is reported as COM3. Servers whose port is not enabled do not block it.
bool CDlgSerialPort::CheckRtuServers(int port) {
    for (const CRtuServerSettings& server : m_doc.Model().Servers.Rtu) {
        if (!server.EnablePort || server.ComPort != port) continue;
        ShowRefusal(this, UiFormat(IDS_COM_OCCUPIED, {std::to_string(port + 1), LoadUiString(IDS_RTU_SLAVE)}));
        return false;
    }
    return true;
}

// Looks through the channels of every driver, not just this one, since two channels cannot share a
// COM port. The cast passes over network channels, and the edited channel is skipped so that it
// can keep its own port. In create mode m_channel is null and skips nothing.
bool CDlgSerialPort::CheckOtherChannels(int port) {
    for (const CDriverNode* driver : m_doc.Model().Drivers()) {
        for (const CChannelNode* node : driver->Channels()) {
            const auto* serial = dynamic_cast<const CSerialPortChannel*>(node);
            if (!serial || serial == m_channel || serial->Port != port) continue;
            ShowRefusal(this, UiFormat(IDS_COM_OCCUPIED, {std::to_string(port + 1), driver->GetFullName() + serial->Name}));
            return false;
        }
    }
    return true;
}

bool CDlgSerialPort::TakeValues() {
    // Unlike the network timeout, a value outside 10 to 60000 is refused, not adjusted.
    const std::optional<int> timeout = ReadIntField(this, *m_timeout, kMinSerialTimeout, kMaxSerialTimeout);
    if (!timeout) return false;
    const std::string name = Utf8(m_name->GetValue());
    // With nothing selected the port counts as row 0, COM1. The checks below test this same value,
    // so what is stored is what was checked.
    const int port = std::max(m_port->GetSelection(), 0);
    // Evaluation stops at the first failed check, so the user gets one message at a time.
    if (!CheckNameText(this, name, IDS_INPUT_CHANNEL_NAME) || !CheckRtuServers(port) ||
        !CheckChannelSibling(this, m_driver, m_channel, name) || !CheckOtherChannels(port)) {
        return false;
    }

    CSerialPortChannel* channel = m_channel;
    if (!channel) {
        m_created = std::make_unique<CSerialPortChannel>(m_doc.Model());
        m_created->SetParent(&m_driver);
        channel = m_created.get();
    }
    channel->Name = name;
    channel->Port = port;
    // Without a selection the old rate stays, so editing a channel with an unlisted rate does not
    // lose it. A new channel keeps the rate it was constructed with.
    if (const int row = m_baud->GetSelection(); row != wxNOT_FOUND) channel->Baud = kBaudRates[static_cast<std::size_t>(row)];
    channel->DataBits = m_dataBits->GetSelection() == 0 ? 7 : 8;
    channel->Flow = std::max(m_flow->GetSelection(), 0);
    channel->Parity = static_cast<uint16_t>(std::max(m_parity->GetSelection(), 0));
    channel->Stop = m_stopBits->GetSelection() == 1 ? kTwoStopBits : 0;
    channel->TimeOut = *timeout;

    const CDialogProfile profile(m_driver.PluginName);
    profile.WriteText("SerialPortName", name);
    profile.WriteInt("Port", port);
    // The choices are remembered as rows, the form Build passes to MakeChoice: 9600 baud is saved
    // as 5, and 8 data bits as 1.
    profile.WriteInt("Baud", m_baud->GetSelection());
    profile.WriteInt("DataBits", m_dataBits->GetSelection());
    profile.WriteInt("Flow", m_flow->GetSelection());
    profile.WriteInt("StopBits", m_stopBits->GetSelection());
    profile.WriteInt("Parity", m_parity->GetSelection());
    profile.WriteInt("TimeOuts", *timeout);
    return true;
}

std::unique_ptr<CChannelNode> CDlgSerialPort::TakeNewChannel() { return std::move(m_created); }

void CDlgSerialPort::OnOk(wxCommandEvent&) {
    if (TakeValues()) EndModal(wxID_OK);
}

}  // namespace velmora::tool
