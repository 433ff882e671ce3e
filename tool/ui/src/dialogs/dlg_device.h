#pragma once
// A device's name, field address, Modbus server station, bulk transfer spans,
// poll and write delays and byte orders. The byte orders show only for a
// plug-in whose description sets ShowSwap; otherwise they are 0.
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

namespace velmora::tool {

class CChannelNode;
class CDeviceNode;
class CDoc;

class CDlgDevice : public wxDialog {
public:
    CDlgDevice(wxWindow* parent, CDoc& doc, CChannelNode& channel);
    CDlgDevice(wxWindow* parent, CDoc& doc, CDeviceNode& device);

    // What OK does; false (after saying why) when the values are refused.
    bool TakeValues();
    std::unique_ptr<CDeviceNode> TakeNewDevice() { return std::move(m_created); }

private:
    void Build();
    void OnOk(wxCommandEvent& event);
    // Moves the device's registrations to the unit of its new station.
    void ChangeStation(CDeviceNode& device, int station);

    CDoc& m_doc;
    CChannelNode& m_channel;
    CDeviceNode* m_device = nullptr;
    std::unique_ptr<CDeviceNode> m_created;
    bool m_showSwap = false;
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_stationId = nullptr;
    wxChoice* m_modbusId = nullptr;
    wxTextCtrl* m_wordAdjacent = nullptr;
    wxTextCtrl* m_wordMax = nullptr;
    wxTextCtrl* m_bitAdjacent = nullptr;
    wxTextCtrl* m_bitMax = nullptr;
    wxTextCtrl* m_intervalDelay = nullptr;
    wxTextCtrl* m_writeDelay = nullptr;
    wxChoice* m_wordSwap = nullptr;
    wxChoice* m_dwordSwap = nullptr;
    wxChoice* m_floatSwap = nullptr;
};

}  // namespace velmora::tool
