/*
 * Lets a test build a node tree through the same dialogs a user fills in, instead of constructing
 * nodes directly. The fixture creates a fresh document, event sink and parent frame for each test.
 * Its New* helpers then open a dialog through the document, fill the controls by id, and look the
 * resulting node up by name. A device needs a channel and a channel needs a driver, so the helpers
 * are called in that order.
 */
#pragma once
// The node, tag and variable dialogs driven by control id: a document with
// the dialogs installed, the shipped protocol descriptions, the event log's
// lines, and helpers that fill controls as a user does.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dialogs/dialog_ids.h"
#include "dialogs/dlg_channel.h"
#include "dialogs/dlg_device.h"
#include "dialogs/dlg_driver.h"
#include "dialogs/node_dialogs.h"
#include "document/doc.h"
#include "log/event_log.h"
#include "protocol/protocol_description.h"
#include "ui_fixture.h"

namespace velmora::tool::testing {

// The event log's texts while a test runs.
class CLogLines : public IEventSink {
public:
    void AddEvent(int, const std::string& text) override {
        // Events can be added from another thread while the test calls Take, so both hold this
        // lock.
        std::lock_guard lock(m_mutex);
        m_texts.push_back(text);
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(m_mutex);
        // Leaves an empty list behind, so a second call returns only the lines logged since the
        // first.
        return std::exchange(m_texts, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

template <class T>
T& Control(wxWindow& window, int id) {
    // A missing id and a control of another type both give null here, so either one throws and
    // callers can use the reference unchecked.
    auto* control = dynamic_cast<T*>(window.FindWindow(id));
    if (!control) throw std::runtime_error("no control " + std::to_string(id));
    return *control;
}

inline void SetText(wxWindow& window, int id, const std::string& text) {
    // SetValue sends the text event itself, so no event is built by hand as in Choose.
    Control<wxTextCtrl>(window, id).SetValue(wxString::FromUTF8(text));
}
inline std::string Text(wxWindow& window, int id) {
    return Control<wxWindow>(window, id).GetLabel().utf8_string();
}
inline std::string EditText(wxWindow& window, int id) {
    return Control<wxTextCtrl>(window, id).GetValue().utf8_string();
}
// Selects a row as a click does, with the selection event.
inline void Choose(wxWindow& window, int id, int row) {
    auto& choice = Control<wxChoice>(window, id);
    choice.SetSelection(row);
    // SetSelection sends no event, so without this one the dialog's handlers would not learn of
    // the new row.
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetInt(row);
    event.SetEventObject(&choice);
    // Handlers run before this returns, so the next control can be filled at once.
    choice.ProcessWindowEvent(event);
}
inline std::string ChosenText(wxWindow& window, int id) {
    return Control<wxChoice>(window, id).GetStringSelection().utf8_string();
}
// Sets a check box as a click does, with the click event.
inline void SetCheck(wxWindow& window, int id, bool on) {
    auto& box = Control<wxCheckBox>(window, id);
    box.SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetInt(on ? 1 : 0);
    event.SetEventObject(&box);
    box.ProcessWindowEvent(event);
}
inline void Click(wxWindow& window, int id) {
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(&Control<wxWindow>(window, id));
    Control<wxWindow>(window, id).ProcessWindowEvent(event);
}

class NodeDialogTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Made after the frame's document, so that this one is the process-wide document.
        doc = std::make_unique<CDoc>(CDoc::Services{.dialogs = &dialogs});
        SetProtocolFolder(std::filesystem::path(VELMORA_BIN_DIR) / "Protocol");
        SetEventSink(log);
        parent = new wxFrame(nullptr, wxID_ANY, "nodes");
    }
    void TearDown() override {
        // The sink is detached first, so nothing logged while the document is torn down reaches
        // the test's log.
        SetEventSink(nullptr);
        SetProtocolFolder({});
        doc.reset();
        parent->Destroy();
        UiTest::TearDown();
    }

    CDriverNode& NewDriver(const std::string& plugin, const std::string& name) {
        wxTEST_DIALOG(doc->OnNewDriver(), Fill<CDlgDriver>([&](CDlgDriver& d) {
                          // FindString gives wxNOT_FOUND (-1) for a plugin that is not listed,
                          // which leaves no row selected.
                          Choose(d, IDC_DRIVER_LIST, Control<wxChoice>(d, IDC_DRIVER_LIST).FindString(plugin));
                          SetText(d, IDC_NODE_NAME, name);
                      }));
        return *doc->Model().Drivers().FindExact(name);
    }
    CNetWorkChannel& NewNetwork(CDriverNode& driver, const std::string& name) {
        wxTEST_DIALOG(doc->NewChannel(driver), Fill<CDlgNetWork>([&](CDlgNetWork& d) { SetText(d, IDC_NODE_NAME, name); }));
        // The cast throws std::bad_cast if the channel is of another kind.
        return dynamic_cast<CNetWorkChannel&>(*driver.Channels().FindExact(name));
    }
    CDeviceNode& NewDevice(CChannelNode& channel, const std::string& name, int station) {
        wxTEST_DIALOG(doc->NewDevice(channel), Fill<CDlgDevice>([&](CDlgDevice& d) {
                          SetText(d, IDC_NODE_NAME, name);
                          // The station is passed as a row index counted from zero: 1 selects the
                          // second entry.
                          Choose(d, IDC_DEVICE_MODBUS_ID, station);
                      }));
        return *channel.Devices().FindExact(name);
    }


    std::shared_ptr<CLogLines> log = std::make_shared<CLogLines>();
    wxFrame* parent = nullptr;
    // Declared before doc, which is given its address, so that it is destroyed after doc.
    CNodeDialogs dialogs{nullptr};
    std::unique_ptr<CDoc> doc;
};

}  // namespace velmora::tool::testing
