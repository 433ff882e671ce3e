// Editing dialogs on a desktop, confirmed with a click on OK: each refusal
// says why in the tool's language and puts the keyboard in the refused field,
// so that a Space does not press OK again (a screenshot of each is left for
// people), and what a new tag or script
// dialog proposes is accepted as it stands.
#include <wx/checkbox.h>

#include <algorithm>

#include "app/ui_strings.h"
#include "common/language_table.h"
#include "desktop_window.h"

#include "dialogs/dlg_modbus_tcp.h"
#include "dialogs/dlg_tag.h"
#include "dialogs/mask_bit_combo.h"
#include "modal_input.h"
#include "node_test_support.h"
#include "script/dlg_javascript.h"
#include "script/script_item.h"
#include "support/window_manager.h"
#include "tag/tag_item.h"

namespace velmora::tool::testing {
namespace {

using namespace std::chrono_literals;
using velmora::testing::PumpFor;
using velmora::testing::PumpUntil;

constexpr int kHoldingRow = 3;  // netmbap's "Holding Register"
constexpr uint16_t kLangChinese = 2052;

// Each test runs in English and in Chinese.
class RefusalsAndProposals : public NodeDialogTest, public ::testing::WithParamInterface<uint16_t> {
protected:
    void SetUp() override {
        NodeDialogTest::SetUp();
        ASSERT_TRUE(windowManager.Running());
        SelectAndStoreToolLanguage(GetParam());
        driver = &NewDriver("netmbap", "Field");
        device = &NewDevice(NewNetwork(*driver, "Line"), "Pump", 1);
        // "Speed" at holding register 5, entered through the dialog, so the
        // driver's profile remembers that address.
        doc->SelectNode(device);
        wxTEST_DIALOG(doc->NewTag(), Fill<CDlgTag>([](CDlgTag& d) {
                          SetText(d, IDC_TAG_NAME, "Speed");
                          Choose(d, IDC_TAG_REGISTER, kHoldingRow);
                          SetText(d, IDC_TAG_ADDRESS, "5");
                          Choose(d, IDC_DATA_TYPE, kTypeWord - 1);
                      }));
        ASSERT_EQ(device->Tags().GetCount(), 1u);
    }

    // A new tag's values with a holding register at `address`.
    static void HoldingTag(CDlgTag& d, const std::string& name, const std::string& address) {
        SetText(d, IDC_TAG_NAME, name);
        Choose(d, IDC_TAG_REGISTER, kHoldingRow);
        SetText(d, IDC_TAG_ADDRESS, address);
        Choose(d, IDC_DATA_TYPE, kTypeWord - 1);
    }

    bool Chinese() const { return GetParam() == kLangChinese; }
    // A screenshot name in the test's language.
    std::string ScreenName(std::string what) const {
        std::replace(what.begin(), what.end(), ' ', '_');
        return what + (Chinese() ? "_zh" : "_en");
    }

    // Clicks OK on what the dialog offers, its screen kept; true when it
    // closed without a message.
    bool AcceptedAsOffered(wxDialog& dialog, const std::string& screenshot) {
        std::string message;
        const bool open = OpenAfter(dialog, [&] {
            PumpFor(300ms);
            SaveScreen(ScreenName(screenshot));
            ClickOk(dialog, message);
        });
        EXPECT_EQ(message, "");
        return !open && message.empty();
    }

    // A new tag dialog of the owner: the address it offers, then OK clicked on
    // what it offers; the tag OK made.
    std::unique_ptr<CTagItem> AcceptProposal(CGroupNode& owner, const std::string& address,
                                             const std::string& screenshot) {
        CDlgTag dialog(parent, owner);
        EXPECT_EQ(EditText(dialog, IDC_TAG_ADDRESS), address) << screenshot;
        EXPECT_TRUE(AcceptedAsOffered(dialog, screenshot));
        return dialog.TakeNewTag();
    }

    velmora::testing::CWindowManager windowManager;
    CDriverNode* driver = nullptr;
    CDeviceNode* device = nullptr;
};

TEST_P(RefusalsAndProposals, EachRefusalNamesItsReasonAndPutsTheKeyboardInTheRefusedField) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<wxDialog>()> make;  // filled as a user would before OK
        const char* english;
        const char* chinese;
        int field;
    };
    const auto tag = [this](std::function<void(CDlgTag&)> fill) {
        return [this, fill] {
            auto dialog = std::make_unique<CDlgTag>(parent, *device);
            fill(*dialog);
            return std::unique_ptr<wxDialog>(std::move(dialog));
        };
    };
    const Case cases[] = {
        {"channel port 0",
         [this] {
             auto dialog = std::make_unique<CDlgNetWork>(parent, *doc, *driver);
             SetText(*dialog, IDC_NODE_NAME, "Line2");
             SetText(*dialog, IDC_NETWORK_PORT, "0");
             return std::unique_ptr<wxDialog>(std::move(dialog));
         },
         "Please enter an integer between 1 and 65535.", "请输入 1 到 65535 之间的整数。", IDC_NETWORK_PORT},
        {"server address above the area",
         tag([](CDlgTag& d) {
             HoldingTag(d, "Far", "6");
             SetText(d, IDC_MODBUS_ADDRESS, "10001");
         }),
         "Please enter an integer between 1 and 10000.", "请输入 1 到 10000 之间的整数。", IDC_MODBUS_ADDRESS},
        {"device address another tag reads", tag([](CDlgTag& d) { HoldingTag(d, "Twin", "5"); }),
         "Collection Register Address '5' is already used by 'Speed', please input another one!",
         "采集的寄存器地址 '5' 已被 'Speed' 使用，请输入其他地址！", IDC_TAG_ADDRESS},
        {"mask without a bit",
         tag([](CDlgTag& d) {
             HoldingTag(d, "Bits", "22");
             SetCheck(d, IDC_TAG_MASK_ENABLE, true);
         }),
         "Please choose the bits of Mask Value.", "请选择位掩码的位。", IDC_TAG_MASK_BITS},
        {"Modbus TCP server on the web port",
         [this] {
             auto dialog = std::make_unique<CDlgModbusTCP>(parent, 502);
             SetText(*dialog, IDC_TCP_PORT, "80");
             return std::unique_ptr<wxDialog>(std::move(dialog));
         },
         "Port 80 is kept for the web server, please enter another port.", "端口 80 留给 Web 服务器使用，请输入其他端口。",
         IDC_TCP_PORT},
        {"script cycle that is no number",
         [this] {
             auto dialog = std::make_unique<CDlgJavaScript>(parent, *doc, VELMORA_BIN_DIR);
             SetText(*dialog, IDC_JS_CYCLE, "abc");
             return std::unique_ptr<wxDialog>(std::move(dialog));
         },
         "Please enter an integer.", "请输入整数。", IDC_JS_CYCLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<wxDialog> dialog = c.make();
        std::string message;
        std::string afterSpace;
        int focused = wxID_NONE;
        const std::string screenshot = ScreenName(std::string("refusal ") + c.what);
        const bool open = OpenAfter(*dialog, [&] {
            PumpFor(300ms);
            ClickOk(*dialog, message, [&] { SaveScreen(screenshot); });
            // The keyboard comes back once the window manager has given the dialog its focus again.
            PumpUntil([&] { return FocusedId(*dialog) == c.field && dialog->IsActive(); }, 5s);
            focused = FocusedId(*dialog);
            // A Space goes to the refused field: were OK still pressed by
            // it, the refusal would come again or the dialog close.
            CPressInMessageBox press(kGtkOk);
            Press(' ');
            PumpUntil([&] { return !press.Message().empty() || !dialog->IsModal(); }, 1s);
            afterSpace = press.Message();
            SaveScreen(screenshot + "_space");
        });
        EXPECT_EQ(message, Chinese() ? c.chinese : c.english);
        EXPECT_TRUE(open) << "the refused dialog closed";
        EXPECT_EQ(focused, c.field);
        EXPECT_EQ(afterSpace, "") << "Space pressed OK";
    }
    EXPECT_EQ(device->Tags().GetCount(), 1u);
    EXPECT_EQ(driver->Channels().GetCount(), 1u);
}

TEST_P(RefusalsAndProposals, ANewTagIsOfferedTheNextFreeAddressOfItsRegisterKindAndOkTakesIt) {
    const std::unique_ptr<CTagItem> made = AcceptProposal(*device, "6", "proposal new tag");  // 5 is Speed's
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Address, "6");
    EXPECT_EQ(made->Name, "Speed1");
}

TEST_P(RefusalsAndProposals, ANewTagIsOfferedTheFirstRegisterOrBitPastTheLastTagAndOkTakesIt) {
    wxTEST_DIALOG(doc->NewTag(), Fill<CDlgTag>([](CDlgTag& d) {
                      HoldingTag(d, "Flow", "14");
                      Choose(d, IDC_DATA_TYPE, kTypeFloat - 1);
                  }));
    std::unique_ptr<CTagItem> made = AcceptProposal(*device, "16", "proposal after a float");  // 14-15: the Float's
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Address, "16");
    // Masked Words on bits 4 and then 3 of register 99: after bit 3, bit 4 is in use.
    for (const int bit : {4, 3}) {
        wxTEST_DIALOG(doc->NewTag(), Fill<CDlgTag>([bit](CDlgTag& d) {
                          HoldingTag(d, "Alarm" + std::to_string(bit), "99");
                          SetCheck(d, IDC_TAG_MASK_ENABLE, true);
                          auto& bits = Control<CMaskBitCombo>(d, IDC_TAG_MASK_BITS);
                          for (int item = 0; item < bits.GetCount(); ++item) bits.SetChecked(item, item == bit);
                      }));
    }
    made = AcceptProposal(*device, "99", "proposal after a masked bit");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetAddressText(), "99.5");
}

TEST_P(RefusalsAndProposals, TheFirstTagOfADeviceIsOfferedTheFirstAddressOfItsRegisterKindAndOkTakesIt) {
    CDeviceNode& fan = NewDevice(*device->GetChannel(), "Fan", 2);
    const std::unique_ptr<CTagItem> made = AcceptProposal(fan, "1", "proposal first tag");  // Speed's 5 is elsewhere
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Address, "1");
    EXPECT_EQ(made->RegisterName, "Holding Register");
}

TEST_P(RefusalsAndProposals, ANewScriptIsOfferedANameNoScriptHasAndOkTakesIt) {
    for (const char* name : {"JS1", "js2"}) {
        auto script = std::make_unique<CScriptItem>();
        script->JSName = name;
        doc->Model().Scripts().AddItem(std::move(script));
    }
    CDlgJavaScript dialog(parent, *doc, VELMORA_BIN_DIR);
    EXPECT_EQ(EditText(dialog, IDC_JS_NAME), "JS3");
    EXPECT_TRUE(AcceptedAsOffered(dialog, "proposal new script"));
    const std::unique_ptr<CScriptItem> made = dialog.TakeCreated();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->JSName, "JS3");
}

INSTANTIATE_TEST_SUITE_P(Languages, RefusalsAndProposals, ::testing::Values(uint16_t{kLangEnglish}, kLangChinese),
                         [](const auto& info) { return info.param == kLangEnglish ? "English" : "Chinese"; });

}  // namespace
}  // namespace velmora::tool::testing
