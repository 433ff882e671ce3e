// The key-filtering dialog base, the ping button and the web-port dialog.
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "gateway/dlg_download.h"
#include "gateway/dlg_ping.h"
#include "gateway/dlg_xmlda.h"
#include "gateway/my_dialog.h"
#include "gateway_fixture.h"
#include "support/wx_test_app.h"

namespace velmora::tool::testing {
namespace {

using velmora::testing::PumpUntil;

// A dialog with a text field and an OK button that counts its clicks.
template <class Base>
class KeyProbe : public Base {
public:
    template <class... Args>
    explicit KeyProbe(Args&&... args) : Base(std::forward<Args>(args)...) {
        field = new wxTextCtrl(this, wxID_ANY, "text");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(field);
        sizer->Add(this->CreateStdDialogButtonSizer(wxOK | wxCANCEL));
        this->SetSizerAndFit(sizer);
        // The button event of a child travels up to the dialog, so one handler counts OK and
        // Cancel alike. Skip() passes the event on to the dialog's own handling; without it a
        // plain dialog would not close either.
        this->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            ++clicks;
            event.Skip();
        });
    }
    wxTextCtrl* field;
    int clicks = 0;
};

class CProbeDialog : public CMyDialog {
public:
    CProbeDialog() : CMyDialog(nullptr, wxID_ANY, "Probe") {}
    void OnUdpReceive(std::string_view, uint32_t) override {}
};

// Shows the dialog, types the key into its field and reports whether it is still shown.
template <class Dialog>
bool StaysOpenAfter(Dialog& dialog, int key) {
    // Show() is modeless and returns at once, so the event loop runs inside the PumpUntil calls.
    dialog.Show();
    PumpUntil([&] { return dialog.IsShownOnScreen(); });
    dialog.field->SetFocus();
    // The simulated key goes to whichever window has the focus, so the test waits until the field
    // has it.
    PumpUntil([&] { return wxWindow::FindFocus() == dialog.field; });
    wxUIActionSimulator().Char(key);
    // A dialog that closes ends this wait early. One that stays open uses up the 500 ms, and
    // running out of time is then the expected result.
    PumpUntil([&] { return !dialog.IsShown(); }, std::chrono::milliseconds(500));
    // Read before Hide(), which would otherwise make the answer false for either dialog.
    const bool shown = dialog.IsShown();
    dialog.Hide();
    return shown;
}

TEST_F(UiTest, EnterAndEscapeNeitherConfirmNorCancelAMyDialog) {
    for (int key : {WXK_RETURN, WXK_ESCAPE}) {
        // The plain dialog is the control: it proves that the key arrives and closes a dialog, so
        // the filtered one staying open means something.
        KeyProbe<wxDialog> plain(nullptr, wxID_ANY, "Plain");
        EXPECT_FALSE(StaysOpenAfter(plain, key)) << key << ": a plain dialog closes";
        KeyProbe<CProbeDialog> filtered;
        EXPECT_TRUE(StaysOpenAfter(filtered, key)) << key;
        EXPECT_EQ(filtered.clicks, 0);
    }
}

TEST_F(UiTest, PingShowsThePingProgramsOutputAndRefusesOptions) {
    CDlgDownLoad dialog(nullptr, "127.0.0.1");
    std::string output;
    wxCommandEvent ping(wxEVT_BUTTON, IDC_PING_BUTTON);
    // The click is handed straight to the button's handler, with no mouse needed, and the hook
    // answers the modal ping dialog that the click opens.
    wxTEST_DIALOG(dialog.FindWindow(IDC_PING_BUTTON)->GetEventHandler()->ProcessEvent(ping),
                  ExpectDialog<CDlgPing>([&](CDlgPing& shown) {
                      output = TextOf(shown, IDC_PING_OUTPUT);
                      return wxID_OK;
                  }));
    // A reply line of the real ping program: its default 56 bytes of data and the 8-byte ICMP
    // header make 64.
    EXPECT_NE(output.find("64 bytes from 127.0.0.1"), std::string::npos) << output;

    // The last pair starts with a valid address, so checking just the start of the text would let
    // the option after the space through.
    for (const auto& [address, text] : {std::pair{"-f", "'-f' is not an address or host name."},
                                        std::pair{"", "Please input IP address"},
                                        std::pair{"127.0.0.1 -f", "'127.0.0.1 -f' is not an address or host name."}}) {
        std::string message;
        wxTEST_DIALOG(PingGateway(&dialog, address), ExpectMessage(message, wxID_OK));
        EXPECT_EQ(message, text);
    }
}

TEST_F(UiTest, WebServerDialogOffersThreePortsAndTellsTheChoice) {
    CDlgXMLDa dialog(nullptr, 1);
    auto* ports = dynamic_cast<wxChoice*>(dialog.FindWindow(IDC_WEB_PORT_LIST));
    ASSERT_NE(ports, nullptr);
    EXPECT_EQ(ports->GetCount(), 3u);
    // The constructor's 1 is a zero-based index, so the second port is the one selected.
    EXPECT_EQ(ports->GetStringSelection(), "81");
    ports->SetSelection(2);
    dialog.TakeValues();
    EXPECT_EQ(dialog.Selected(), 2);
    // wxNOT_FOUND is -1, and TakeValues() passes it on as it is instead of keeping the earlier 2.
    ports->SetSelection(wxNOT_FOUND);
    dialog.TakeValues();
    EXPECT_EQ(dialog.Selected(), -1);
}

}  // namespace
}  // namespace velmora::tool::testing
