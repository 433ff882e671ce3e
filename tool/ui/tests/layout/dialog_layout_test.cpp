// Every dialog and page of the tool opened at its default size on a desktop
// (openbox under Xvfb), in English and in Chinese: nothing drawn over
// anything else, nothing outside its parent, no text cut. Each leaves a
// screenshot for people to look at.
#include <gmock/gmock.h>
#include <wx/bookctrl.h>
#include <wx/propdlg.h>

#include <functional>

#include "app/ui_strings.h"
#include "common/language_table.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/dlg_about.h"
#include "dialogs/dlg_channel.h"
#include "dialogs/dlg_device.h"
#include "dialogs/dlg_driver.h"
#include "dialogs/dlg_group.h"
#include "dialogs/dlg_language.h"
#include "dialogs/dlg_modbus_rtu.h"
#include "dialogs/dlg_modbus_tcp.h"
#include "dialogs/dlg_multiply_tag.h"
#include "dialogs/dlg_new_variable.h"
#include "dialogs/dlg_replace.h"
#include "dialogs/dlg_tag.h"
#include "dialogs/dlg_update_interval.h"
#include "dialogs/dlg_variables.h"
#include "dialogs/dlg_write_value.h"
#include "dialogs/tag_scaling_page.h"
#include "gateway/dlg_download.h"
#include "gateway/dlg_login.h"
#include "gateway/dlg_ping.h"
#include "gateway/dlg_upload.h"
#include "gateway/dlg_xmlda.h"
#include "gateway/gateway_links.h"
#include "gateway/option_prop_sheet.h"
#include "layout_fixture.h"
#include "tag/tag_item.h"
#include "script/dlg_browser.h"
#include "script/dlg_javascript.h"
#include "script/dlg_javascript_list.h"
#include "script/dlg_js_keyboard.h"
#include "script/dlg_select_function.h"

namespace velmora::tool::testing {
namespace {

using Open = std::function<void(LayoutTest&)>;

// One row of the table below. The name becomes part of the test's name and of the screenshot's, so
// it must be unique and made of letters, digits and underscores.
struct DialogCase {
    const char* name;
    Open open;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failed case;
// without it the output would be the raw bytes of the struct.
void PrintTo(const DialogCase& dialog, std::ostream* out) { *out << dialog.name; }

// A dialog made, looked at and destroyed.
template <class Make>
Open Shown(Make make, int page = -1) {
    // The maker is captured by copy because the table is filled at program start, before a test or
    // its fixture exists. The window is made when the test calls the function, in the language set
    // by then.
    return [make, page](LayoutTest& test) {
        // The window lives on the heap and is deleted when the function returns, so the same case
        // can be opened again in another language within one test.
        std::unique_ptr<wxTopLevelWindow> window(make(test));
        test.Look(*window, page);
    };
}

// The gateway settings sheet at one of its pages.
Open SheetPage(int page) {
    // Look() selects the page after the sheet is shown. The caption is loaded inside the lambda,
    // so it follows the current language.
    return Shown(
        [](LayoutTest& t) { return new COptionPropSheet(t.Parent(), t.Links(), 0, UiText(IDS_GATEWAY_SHEET_CAPTION)); },
        page);
}

// A modal dialog that only a command opens: looked at while it is up.
template <class Command>
Open ByCommand(Command command) {
    return [command](LayoutTest& test) {
        // The command blocks in its modal loop, so the look has to happen from the hook. Returning
        // wxID_CANCEL then ends the dialog and lets the command return.
        ExpectDialog<wxDialog> look([&test](wxDialog& dialog) {
            test.Look(dialog, -1);
            return wxID_CANCEL;
        });
        wxTEST_DIALOG(command(test), look);
    };
}

// Each row gives three tests: two layout tests, one per language, and one comparison of the texts.
// A new dialog needs just a row here, and a dialog that its caller runs modally goes through
// ByCommand.
const DialogCase kDialogs[] = {
    {"driver", Shown([](LayoutTest& t) { return new CDlgDriver(t.Parent(), t.Document()); })},
    {"network_channel", Shown([](LayoutTest& t) { return new CDlgNetWork(t.Parent(), t.Document(), t.NetDriver()); })},
    {"serial_channel", Shown([](LayoutTest& t) { return new CDlgSerialPort(t.Parent(), t.Document(), t.SerialDriver()); })},
    {"device", Shown([](LayoutTest& t) { return new CDlgDevice(t.Parent(), t.Document(), t.Channel()); })},
    {"group", Shown([](LayoutTest& t) { return new CDlgGroup(t.Parent(), t.Device()); })},
    {"tag", Shown([](LayoutTest& t) { return new CDlgTag(t.Parent(), t.Device(), t.Tag()); })},
    {"tag_scaling", ByCommand([](LayoutTest& t) {
         // A local is enough, because EditTagScaling() returns only after the dialog has closed.
         CTagScaling scaling;
         EditTagScaling(t.Parent(), scaling);
     })},
    {"multiply_tag", Shown([](LayoutTest& t) { return new CDlgMultiplyTag(t.Parent(), false); })},
    {"variables", Shown([](LayoutTest& t) { return new CDlgVariables(t.Parent(), t.Document(), false); })},
    {"new_variable", Shown([](LayoutTest& t) { return new CDlgNewVariable(t.Parent(), t.Document()); })},
    {"write_value", Shown([](LayoutTest& t) { return new CDlgWriteValue(t.Parent(), "Plant.Line.Pump.Speed"); })},
    {"replace", Shown([](LayoutTest& t) { return new CDlgReplace(t.Parent(), {"Speed", "Level"}); })},
    {"update_interval", Shown([](LayoutTest& t) { return new CDlgUpdateInterval(t.Parent(), 1000); })},
    {"modbus_tcp", Shown([](LayoutTest& t) { return new CDlgModbusTCP(t.Parent(), 502); })},
    {"modbus_rtu", Shown([](LayoutTest& t) {
         return new CDlgModbusRTU(t.Parent(), 1, t.Document().Model().Servers.Rtu,
                                  [](int) { return std::optional<std::string>(); });
     })},
    {"language", Shown([](LayoutTest& t) { return new CDlgLanguage(t.Parent()); })},
    {"about", Shown([](LayoutTest& t) { return new CDlgAbout(t.Parent(), t.Shell()); })},
    {"web_server", Shown([](LayoutTest& t) { return new CDlgXMLDa(t.Parent(), 0); })},
    {"login", Shown([](LayoutTest& t) { return new CDlgLogin(t.Parent()); })},
    {"download", Shown([](LayoutTest& t) { return new CDlgDownLoad(t.Parent(), "192.168.1.88"); })},
    {"upload", Shown([](LayoutTest& t) { return new CDlgUpLoad(t.Parent(), t.Links(), "/projects/plant.zvp"); })},
    {"ping", Shown([](LayoutTest& t) { return new CDlgPing(t.Parent(), kPingOutput); })},
    {"gateway_ethernet", SheetPage(0)},
    {"gateway_time", SheetPage(1)},
    {"gateway_firmware", SheetPage(2)},
    {"gateway_system", SheetPage(3)},
    {"script_list", Shown([](LayoutTest& t) { return new CDlgJavaScriptList(t.Parent(), t.Document(), VELMORA_BIN_DIR); })},
    {"script_editor", Shown([](LayoutTest& t) { return new CDlgJavaScript(t.Parent(), t.Document(), VELMORA_BIN_DIR); })},
    {"script_keyboard", Shown([](LayoutTest& t) { return new CDlgJSKeyboard(t.Editor()); })},
    {"script_functions", Shown([](LayoutTest& t) { return new CDlgSelFunction(t.Editor()); })},
    {"script_variables", Shown([](LayoutTest& t) { return new CDlgVariables(&t.Editor(), t.Document(), true); })},
    {"script_tags", Shown([](LayoutTest& t) { return new CDlgBrowser(&t.Editor(), t.Document()); })},
};

// The parameter pairs a dialog with a language, so a fault in one language is reported apart from
// the other.
class DialogLayout : public LayoutTest,
                     public ::testing::WithParamInterface<std::tuple<DialogCase, uint16_t>> {};

TEST_P(DialogLayout, ShowsEveryControlWholeAndApart) {
    const auto& [dialog, language] = GetParam();
    // The language must be set before the dialog is made, since the dialog takes its texts while
    // it is built.
    UseLanguage(language);
    // Setting a name is also what turns on the layout check: Look() looks for faults and saves a
    // picture only when the name is not empty.
    SetScreenshotName(std::string("layout_") + dialog.name + (language == kLangEnglish ? "_en" : "_zh"));
    dialog.open(*this);
    // Catches a dialog that never came up, and a Look() that gave up early: a failed ASSERT there
    // leaves Look() but not this test.
    EXPECT_TRUE(Looked());
}

// Combine() makes the full product, each dialog with each of the two languages.
INSTANTIATE_TEST_SUITE_P(Tool, DialogLayout,
                         ::testing::Combine(::testing::ValuesIn(kDialogs),
                                            ::testing::Values(uint16_t{kLangEnglish}, uint16_t{kLangChineseSimplified})),
                         [](const auto& info) {
                             // Gives names such as "driver_en" and "driver_zh", the same endings
                             // as the screenshots have.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == kLangEnglish ? "_en" : "_zh");
                         });

// Takes the dialog alone, because one test needs both languages to compare them.
class DialogInChinese : public LayoutTest, public ::testing::WithParamInterface<DialogCase> {};

// Opens the same dialog twice and compares the two lists of texts. No screenshot name is set, so
// Look() just collects the texts and leaves the layout to the suite above.
TEST_P(DialogInChinese, ShowsNoEnglishText) {
    UseLanguage(kLangEnglish);
    GetParam().open(*this);
    // This has to be a copy: ShownTexts() returns a reference to the list that the second Look()
    // overwrites.
    const std::vector<std::string> english = ShownTexts();
    UseLanguage(kLangChineseSimplified);
    GetParam().open(*this);
    // The second list is read after the Chinese dialog was looked at. What remains are texts that
    // are the same in both languages and are not known names, numbers or units.
    EXPECT_THAT(Untranslated(english, ShownTexts()), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Tool, DialogInChinese, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::tool::testing
