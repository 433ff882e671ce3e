#pragma once
// The two channel dialogs: a network connection (IP address, port, response
// timeout) and a serial line (port, baud rate, data bits, flow control, stop
// bits, parity, response timeout). Create mode makes the channel under the
// driver on OK; edit mode changes it in place.
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

namespace velmora::tool {

class CChannelNode;
class CDoc;
class CDriverNode;
class CNetWorkChannel;
class CSerialPortChannel;

class CDlgNetWork : public wxDialog {
public:
    CDlgNetWork(wxWindow* parent, CDoc& doc, CDriverNode& driver);
    CDlgNetWork(wxWindow* parent, CDoc& doc, CNetWorkChannel& channel);

    // What OK does; false (after saying why) when the values are refused.
    bool TakeValues();
    std::unique_ptr<CChannelNode> TakeNewChannel();

private:
    void Build();
    void OnOk(wxCommandEvent& event);

    CDoc& m_doc;
    CDriverNode& m_driver;
    CNetWorkChannel* m_channel = nullptr;
    std::unique_ptr<CNetWorkChannel> m_created;
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_ip = nullptr;
    wxTextCtrl* m_port = nullptr;
    wxTextCtrl* m_timeout = nullptr;
};

class CDlgSerialPort : public wxDialog {
public:
    CDlgSerialPort(wxWindow* parent, CDoc& doc, CDriverNode& driver);
    CDlgSerialPort(wxWindow* parent, CDoc& doc, CSerialPortChannel& channel);

    bool TakeValues();
    std::unique_ptr<CChannelNode> TakeNewChannel();

private:
    void Build();
    void OnOk(wxCommandEvent& event);
    // Who else holds the port: an enabled RTU server or another serial channel.
    bool CheckRtuServers(int port);
    bool CheckOtherChannels(int port);

    CDoc& m_doc;
    CDriverNode& m_driver;
    CSerialPortChannel* m_channel = nullptr;
    std::unique_ptr<CSerialPortChannel> m_created;
    wxTextCtrl* m_name = nullptr;
    wxChoice* m_port = nullptr;
    wxChoice* m_baud = nullptr;
    wxChoice* m_dataBits = nullptr;
    wxChoice* m_flow = nullptr;
    wxChoice* m_stopBits = nullptr;
    wxChoice* m_parity = nullptr;
    wxTextCtrl* m_timeout = nullptr;
};

}  // namespace velmora::tool
