// The fields a person types into are the ones under the pointer: the device
// dialog's name takes what is typed after clicking it, and the tag dialog's
// description and history stay reachable after the data type shows the mask.
#include <gmock/gmock.h>
#include <wx/uiaction.h>

#include "dialogs/dialog_ids.h"
#include "dialogs/dlg_device.h"
#include "dialogs/dlg_tag.h"
#include "layout_fixture.h"
#include "nodes/device_node.h"
#include "support/window_layout.h"
#include "support/wx_test_app.h"
#include "tag/tag_item.h"
#include "tag/tag_types.h"

namespace velmora::tool::testing {
namespace {

using namespace std::chrono_literals;
using velmora::testing::PumpFor;
using velmora::testing::PumpUntil;

void ShowOnDesktop(wxDialog& dialog) {
    dialog.Show();
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsShownOnScreen(); }));
    PumpFor(300ms);
}

// The control a click at the middle of `id` lands on is that control (or a part of it).
bool UnderPointer(wxWindow& dialog, int id) {
    wxWindow* control = dialog.FindWindow(id);
    const wxRect rect = control->GetScreenRect();
    for (wxWindow* hit = wxFindWindowAtPoint(rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2)); hit;
         hit = hit->GetParent()) {
        if (hit == control) return true;
    }
    return false;
}

TEST_F(LayoutTest, DeviceNameTakesWhatIsTypedIntoIt) {
    CDlgDevice dialog(Parent(), Document(), Channel());
    ShowOnDesktop(dialog);
    for (int id : {IDC_NODE_NAME, IDC_DEVICE_STATION_ID, IDC_DEVICE_MODBUS_ID, IDC_DEVICE_INTERVAL_DELAY,
                   IDC_DEVICE_WRITE_DELAY, IDC_DEVICE_WORD_ADJACENT, IDC_DEVICE_WORD_MAX, IDC_DEVICE_BIT_ADJACENT,
                   IDC_DEVICE_BIT_MAX}) {
        EXPECT_TRUE(UnderPointer(dialog, id)) << id;
    }

    auto* name = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(IDC_NODE_NAME));
    const wxRect rect = name->GetScreenRect();
    wxUIActionSimulator user;
    user.MouseMove(rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2));
    user.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == name; }, 3s)) << "the click gives the name the keyboard";
    name->SelectAll();
    user.Text("Boiler");
    ASSERT_TRUE(PumpUntil([&] { return name->GetValue() == "Boiler"; }, 3s)) << name->GetValue();
    ASSERT_TRUE(dialog.TakeValues());
    std::unique_ptr<CDeviceNode> made = dialog.TakeNewDevice();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name, "Boiler");
}

TEST_F(LayoutTest, TagRowsStayApartWhenTheDataTypeShowsTheMask) {
    Tag().DataType = kTypeFloat;
    CDlgTag dialog(Parent(), Device(), Tag());
    ShowOnDesktop(dialog);
    ASSERT_FALSE(dialog.FindWindow(IDC_TAG_MASK_BITS)->IsShown());

    wxCommandEvent choose(wxEVT_CHOICE, IDC_DATA_TYPE);
    auto* types = dynamic_cast<wxChoice*>(dialog.FindWindow(IDC_DATA_TYPE));
    types->SetSelection(kTypeWord - 1);
    choose.SetInt(kTypeWord - 1);
    choose.SetEventObject(types);
    types->ProcessWindowEvent(choose);
    PumpFor(300ms);

    EXPECT_TRUE(dialog.FindWindow(IDC_TAG_MASK_BITS)->IsShown());
    for (int id : {IDC_DESCRIPTION, IDC_TAG_HISTORY, IDC_TAG_SCALING_ENABLE, IDC_TAG_SCALING_SETTING, IDC_TAG_MASK_BITS})
        EXPECT_TRUE(UnderPointer(dialog, id)) << id;
    EXPECT_THAT(velmora::testing::LayoutFaults(dialog), ::testing::IsEmpty());
}

}  // namespace
}  // namespace velmora::tool::testing
