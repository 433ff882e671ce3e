/*
 * Edits one server's serial line on a private copy of its settings. The row index of a choice is
 * the stored value, so the constructor selects rows straight from m_values and TakeValues reads
 * them back without conversion. An enabled line is checked first against the project's serial
 * channels and then against the other servers; m_values changes only when both pass. The settings
 * passed in are never written, so a caller picks up the result from Values() after wxID_OK.
 */
#include "dialogs/dlg_modbus_rtu.h"

#include <wx/sizer.h>

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/node_dialog_support.h"
#include "dialogs/stock_buttons.h"
#include "dialogs/text_widths.h"

namespace velmora::tool {
namespace {

constexpr int kPortCount = 99;

// Row 0 is COM1, so a port index is one less than the number shown: ComPort 2 means COM3.
wxArrayString PortNames() {
    wxArrayString list;
    for (int port = 1; port <= kPortCount; ++port) list.Add(wxString::Format("COM%d", port));
    return list;
}

wxChoice* AddRow(wxDialog* dialog, wxFlexGridSizer* grid, int id, const char* label, const wxArrayString& items,
                 int selection, wxStaticText** labelOut = nullptr) {
    auto* text = new wxStaticText(dialog, wxID_STATIC, UiLabel(label));
    auto* choice = new wxChoice(dialog, id, wxDefaultPosition, wxDefaultSize, items);
    // An index outside the list falls back to row 0, so TakeValues finds a selected row here. A
    // DataBits of 8, for example, has no row in a list of two and shows "7".
    choice->SetSelection(selection >= 0 && static_cast<unsigned>(selection) < items.size() ? selection : 0);
    grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(choice, 1, wxEXPAND);
    if (labelOut) *labelOut = text;
    return choice;
}

}  // namespace

// The number counts from 1 and the array from 0: server 3 starts from servers[2]. A number outside
// 1 to kRtuServerCount would index outside the array.
CDlgModbusRTU::CDlgModbusRTU(wxWindow* parent, int number,
                             const std::array<CRtuServerSettings, CServerSettings::kRtuServerCount>& servers,
                             SerialChannelFinder findSerialChannel)
    : wxDialog(parent, IDD_MODBUS_RTU, UiLabel("Modbus RTU Server Setting")),
      m_number(number),
      m_servers(servers),
      m_findSerialChannel(std::move(findSerialChannel)),
      m_values(servers[static_cast<std::size_t>(number - 1)]) {
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->AddGrowableCol(1);
    m_port = AddRow(this, grid, IDC_RTU_PORT, "Port:", PortNames(), m_values.ComPort, &m_portLabel);
    // The rate is kept as its row too: 9600 is stored as 5. Inserting a rate before it would
    // change what existing settings mean.
    m_baud = AddRow(this, grid, IDC_RTU_BAUD, "Baud Rate:",
                    TextList({"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "56000", "57600", "115200"}),
                    m_values.BaudRate);
    m_dataBits = AddRow(this, grid, IDC_RTU_DATABITS, "DataBits:", TextList({"7", "8"}), m_values.DataBits);
    m_stopBits = AddRow(this, grid, IDC_RTU_STOPBITS, "StopBits:", TextList({"1", "1.5", "2"}), m_values.StopBits);
    m_parity = AddRow(this, grid, IDC_RTU_PARITY, "Parity:", TextList({"None", "Odd", "Even"}), m_values.Paritybits);
    grid->Add(new wxStaticText(this, wxID_STATIC, UiLabel("Port Enable:")), 0, wxALIGN_CENTER_VERTICAL);
    m_enable = new wxCheckBox(this, IDC_RTU_ENABLE, wxString());
    m_enable->SetValue(m_values.EnablePort != 0);
    grid->Add(m_enable);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 12);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    LabelStockButtons(*this);
    SetSizerAndFit(sizer);
    WidenForCaption(*this);
    EnableLine();
    m_enable->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableLine(); });
    Bind(wxEVT_BUTTON, &CDlgModbusRTU::OnOk, this, wxID_OK);
}

// Disabled choices keep their selection, so TakeValues still takes the line's values and they are
// there again when the port is enabled.
void CDlgModbusRTU::EnableLine() {
    const bool on = m_enable->GetValue();
    for (wxWindow* control : std::initializer_list<wxWindow*>{m_portLabel, m_port, m_baud, m_dataBits, m_stopBits, m_parity})
        control->Enable(on);
}

bool CDlgModbusRTU::TakeValues() {
    const CRtuServerSettings values{m_enable->GetValue() ? 1 : 0, m_port->GetSelection(),    m_baud->GetSelection(),
                           m_dataBits->GetSelection(),   m_stopBits->GetSelection(), m_parity->GetSelection()};
    // A disabled server occupies no port and may keep a ComPort that is in use elsewhere.
    if (values.EnablePort) {
        // An empty finder counts as no channel found; calling an empty std::function would throw.
        if (const auto channel = m_findSerialChannel ? m_findSerialChannel(values.ComPort) : std::nullopt) {
            UiMessageBox(UiFormat(IDS_COM_OCCUPIED, {std::to_string(values.ComPort + 1), *channel}), GetTitle(),
                         wxOK | wxICON_EXCLAMATION, this);
            return false;
        }
        for (int other = 1; other <= CServerSettings::kRtuServerCount; ++other) {
            const CRtuServerSettings& server = m_servers[static_cast<std::size_t>(other - 1)];
            // The server's own entry in m_servers still holds the settings from before the edit,
            // so it must not count as a conflict.
            if (other == m_number || !server.EnablePort || server.ComPort != values.ComPort) continue;
            UiMessageBox(UiFormat(IDS_PORT_OCCUPIED, {std::to_string(other), std::to_string(m_number)}), GetTitle(),
                         wxOK | wxICON_EXCLAMATION, this);
            return false;
        }
    }
    m_values = values;
    return true;
}

void CDlgModbusRTU::OnOk(wxCommandEvent&) {
    if (TakeValues()) EndModal(wxID_OK);
}

}  // namespace velmora::tool
