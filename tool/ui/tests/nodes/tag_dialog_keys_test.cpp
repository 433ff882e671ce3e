// The tag dialog on a desktop, used from the keyboard: it opens with the
// keyboard on the name, Tab goes on from there through the fields, and
// Escape in the open bit list closes only the list; an unusable register
// address typed and confirmed with a click on OK is refused.
#include <wx/uiaction.h>

#include "dialogs/dlg_tag.h"
#include "dialogs/mask_bit_combo.h"
#include "modal_input.h"
#include "node_test_support.h"
#include "support/window_manager.h"
#include "support/wx_test_app.h"
#include "tag/tag_item.h"

namespace velmora::tool::testing {
namespace {

using namespace std::chrono_literals;
using velmora::testing::PumpFor;
using velmora::testing::PumpUntil;

class TagDialogKeys : public NodeDialogTest {
protected:
    void SetUp() override {
        NodeDialogTest::SetUp();
        ASSERT_TRUE(windowManager.Running());
        device = &NewDevice(NewNetwork(NewDriver("netmbap", "Field"), "Line"), "Pump", 1);
    }

    velmora::testing::CWindowManager windowManager;
    CDeviceNode* device = nullptr;
};

// The text fields are where the keyboard is seen (the toolkit does not tell
// which list has it): the dialog opens on the name, and Tab goes from there
// through the register address, the Modbus address and the description.
TEST_F(TagDialogKeys, ItOpensOnTheNameAndTabGoesOnThroughTheFields) {
    CDlgTag dialog(parent, *device);
    const std::vector<int> expected = {IDC_TAG_NAME, IDC_TAG_ADDRESS, IDC_MODBUS_ADDRESS, IDC_DESCRIPTION};
    std::vector<int> reached;
    OpenAfter(dialog, [&] {
        PumpFor(300ms);
        const wxWindow* first = wxWindow::FindFocus();
        reached.push_back(first ? first->GetId() : wxID_NONE);
        for (int press = 0; press < 8 && reached.size() < expected.size(); ++press) {
            Press(WXK_TAB);
            const auto* field = dynamic_cast<const wxTextCtrl*>(wxWindow::FindFocus());
            if (field && field->GetId() != reached.back()) reached.push_back(field->GetId());
        }
    });
    EXPECT_EQ(reached, expected);
}

TEST_F(TagDialogKeys, EscapeInTheOpenBitListClosesOnlyTheList) {
    CDlgTag dialog(parent, *device);
    Choose(dialog, IDC_TAG_REGISTER, 3);  // holding register: the data type may be Word
    Choose(dialog, IDC_DATA_TYPE, kTypeWord - 1);
    SetCheck(dialog, IDC_TAG_MASK_ENABLE, true);
    SetText(dialog, IDC_TAG_NAME, "Typed");
    auto& bits = Control<CMaskBitCombo>(dialog, IDC_TAG_MASK_BITS);
    bool listOpened = false;
    bool listClosed = false;
    const bool open = OpenAfter(dialog, [&] {
        bits.Popup();
        listOpened = PumpUntil([&] { return bits.IsPopupShown(); }, 3s);
        PumpFor(300ms);
        Press(WXK_ESCAPE);
        listClosed = PumpUntil([&] { return !bits.IsPopupShown(); }, 3s);
        PumpFor(300ms);
    });
    EXPECT_TRUE(listOpened);
    EXPECT_TRUE(listClosed);
    EXPECT_TRUE(open) << "Escape closed the dialog";
    EXPECT_EQ(EditText(dialog, IDC_TAG_NAME), "Typed");
}

TEST_F(TagDialogKeys, AnUnusableAddressTypedAndConfirmedIsRefusedWithTheKeyboardBackInItsField) {
    CDlgTag dialog(parent, *device);
    std::string message;
    int focused = wxID_NONE;
    const bool open = OpenAfter(dialog, [&] {
        PumpFor(300ms);
        // Tab on to the register address.
        for (int press = 0; press < 8 && !(wxWindow::FindFocus() && wxWindow::FindFocus()->GetId() == IDC_TAG_ADDRESS);
             ++press)
            Press(WXK_TAB);
        wxUIActionSimulator().Text("abc");
        PumpFor(300ms);
        ClickOk(dialog, message);
        const wxWindow* field = wxWindow::FindFocus();
        focused = field ? field->GetId() : wxID_NONE;
    });
    EXPECT_EQ(EditText(dialog, IDC_TAG_ADDRESS), "abc");
    EXPECT_EQ(message, "Please input a register address that the device has!");
    EXPECT_TRUE(open) << "the refused dialog closed";
    EXPECT_EQ(focused, IDC_TAG_ADDRESS);
    EXPECT_EQ(device->Tags().GetCount(), 0u);
}

}  // namespace
}  // namespace velmora::tool::testing
