// The script editor with its command panel and pickers, driven by control id.
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/control.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/uiaction.h>

#include "app/ui_strings.h"
#include "common/language_table.h"
#include "desktop_window.h"
#include "dialogs/dialog_ids.h"
#include "script/dlg_browser.h"
#include "script/dlg_command.h"
#include "script/dlg_javascript.h"
#include "script/dlg_js_keyboard.h"
#include "script/dlg_select_function.h"
#include "dialogs/dlg_variables.h"
#include "script/dlg_javascript_list.h"
#include "script/script_editor.h"
#include "script_ui_support.h"
#include "support/modbus_master.h"
#include "support/runtime_process.h"
#include "support/temp_folder.h"
#include "support/window_manager.h"
#include "support/wx_test_app.h"
#include "tag/tag_item.h"

namespace velmora::tool::testing {
namespace {

using ScriptEditorTest = ScriptUiTest;

// Picks the function named so in the function picker.
ExpectDialog<CDlgSelFunction> PickFunction(const std::string& name) {
    // The name is captured by value because the handler runs when the picker opens, after this
    // function has returned. Column 1 of the list holds the names, and a pick that TakeValues
    // refuses ends as a cancel, so the editor gets no text.
    return ExpectDialog<CDlgSelFunction>([name](CDlgSelFunction& picker) {
        auto& list = Control<wxListCtrl>(picker, IDC_FUNCTION_LIST);
        SelectRow(list, FindRow(list, 1, name));
        return picker.TakeValues() ? wxID_OK : wxID_CANCEL;
    });
}

// Selects the row of that name in the Internal Tag List and presses OK.
ExpectDialog<CDlgVariables> PickVariable(const std::string& name) {
    return ExpectDialog<CDlgVariables>([name](CDlgVariables& picker) {
        SelectRow(picker.List(), FindRow(picker.List(), 1, name));
        // OK is clicked as a user would, which lets the picker run its own check. The returned
        // code follows from the outcome: an empty SelectedName means the click took nothing and
        // counts as a cancel.
        Click(picker, wxID_OK);
        return picker.SelectedName().empty() ? wxID_CANCEL : wxID_OK;
    });
}

// Clicks through the tree to the node and double-clicks the tag's row.
ExpectDialog<CDlgBrowser> PickExternalTag(std::vector<std::string> node, const std::string& tag) {
    return ExpectDialog<CDlgBrowser>([node, tag](CDlgBrowser& browser) {
        // The node has to be shown first, as the tag list holds the tags of the node on show; the
        // row number is looked up after that.
        browser.ShowNode(FindTreeItem(Control<wxTreeCtrl>(browser, IDC_BROWSER_TREE), node));
        browser.ChooseTag(FindRow(Control<wxListCtrl>(browser, IDC_BROWSER_TAGS), 1, tag));
        return wxID_OK;
    });
}

// Presses the keyboard's keys of these labels one after the other, then closes it.
ExpectDialog<CDlgJSKeyboard> PressKeys(std::vector<std::string> keys) {
    return ExpectDialog<CDlgJSKeyboard>([keys](CDlgJSKeyboard& keyboard) {
        // The outer loop runs over the wanted keys, so they are pressed in the order given and not
        // in the order of the child windows. A label that no key carries is skipped silently and
        // shows up as a gap in the caller's text comparison.
        for (const std::string& key : keys) {
            for (wxWindow* child : keyboard.GetChildren()) {
                // A label may hold an ampersand that marks its shortcut letter; RemoveMnemonics
                // strips it so that the plain text compares equal.
                if (wxControl::RemoveMnemonics(child->GetLabel()) == key) Click(keyboard, child->GetId());
            }
        }
        return wxID_CANCEL;
    });
}

// Puts the caret right after the first occurrence of the text.
void CaretAfter(CDlgJavaScript& editor, const std::string& text) {
    // Scintilla positions count bytes, as find does, so the offset needs no conversion for the
    // ASCII scripts used here. In "SetTagValue();" the text "SetTagValue(" is found at 0 and the
    // caret goes to 12, between the parentheses.
    const size_t at = editor.ScriptText().find(text);
    // A failed ASSERT leaves just this helper; the caller goes on with the caret where it was.
    ASSERT_NE(at, std::string::npos) << text;
    editor.Editor().GotoPos(static_cast<int>(at + text.size()));
}

// The text a user builds from the function picker, both tag pickers and typing.
void BuildCounterScript(CDlgJavaScript& editor) {
    // Expects an empty editor, since the next line compares the whole text. Each later step first
    // moves the caret into what the step before inserted, so the order of the steps cannot be
    // changed.
    wxTEST_DIALOG(Click(editor, IDC_JS_FUNCTION), PickFunction("SetTagValue"));
    ASSERT_EQ(editor.ScriptText(), "SetTagValue();\r\n");
    CaretAfter(editor, "SetTagValue(");
    wxTEST_DIALOG(Click(editor, IDC_JS_INTERNAL_TAG), PickVariable("Counter"));
    CaretAfter(editor, "'Counter'");
    // Multiplying the quality by 0 keeps the sum at 4242 for any finite quality, while the call
    // with the external tag still has to work. The last test reads this 4242 back over Modbus.
    editor.InsertText(", 4242 + 0 * GetTagQuality()");
    CaretAfter(editor, "GetTagQuality(");
    wxTEST_DIALOG(Click(editor, IDC_JS_EXTERNAL_TAG), PickExternalTag({"Field", "Line", "Pump", "G"}, "Level"));
}

// The line break at the end comes with the function picker's text; the later pieces are all
// inserted in front of it. The single quotes around both tag names are put there by the pickers.
constexpr const char* kCounterScript = "SetTagValue('Counter', 4242 + 0 * GetTagQuality('Field.Line.Pump.G.Level'));\r\n";

}  // namespace

TEST_F(ScriptEditorTest, InsertsFromThePickersAtTheCaret) {
    CDlgJavaScript editor(nullptr, doc, BinDir());
    BuildCounterScript(editor);
    EXPECT_EQ(editor.ScriptText(), kCounterScript);

    // Cancelled pickers insert nothing.
    const std::string before = editor.ScriptText();
    wxTEST_DIALOG(Click(editor, IDC_JS_FUNCTION), ExpectDialog<CDlgSelFunction>([](CDlgSelFunction&) { return wxID_CANCEL; }));
    wxTEST_DIALOG(Click(editor, IDC_JS_EXTERNAL_TAG), ExpectDialog<CDlgBrowser>([](CDlgBrowser&) { return wxID_CANCEL; }));
    wxTEST_DIALOG(Click(editor, IDC_JS_INTERNAL_TAG), ExpectDialog<CDlgVariables>([](CDlgVariables&) { return wxID_CANCEL; }));
    EXPECT_EQ(editor.ScriptText(), before);
}

TEST_F(ScriptEditorTest, TheInternalTagPickerListsStatusTagsTooAndOkWithoutARowSaysSo) {
    CDlgJavaScript editor(nullptr, doc, BinDir());
    std::vector<std::string> names;
    std::string message;
    // Two dialogs are expected in this order: the picker, then the message box that opens while
    // its OK is being handled. The lambda can capture by reference because it runs before this
    // statement ends.
    wxTEST_DIALOG(Click(editor, IDC_JS_INTERNAL_TAG), ExpectDialog<CDlgVariables>([&](CDlgVariables& picker) {
                      names = ColumnTexts(picker.List(), 1);
                      // Row -1 clears the selection, so that OK finds no row to take.
                      SelectRow(picker.List(), -1);
                      Click(picker, wxID_OK);
                      return picker.SelectedName().empty() ? wxID_CANCEL : wxID_OK;
                  }),
                  ExpectMessage(message, wxID_OK));
    // An ASSERT, because the next line reads names[1].
    ASSERT_EQ(names.size(), 2u) << "the device's status tag and the variable";
    EXPECT_EQ(names[1], "Counter");
    EXPECT_EQ(message, "Please select tag name");
    EXPECT_EQ(editor.ScriptText(), "");
}

TEST_F(ScriptEditorTest, TemplateOperatorAndKeyboardButtonsLeaveTheCaretAfterTheirText) {
    CDlgJavaScript editor(nullptr, doc, BinDir());
    const struct {
        int id;
        const char* text;
    } buttons[] = {
        {IDC_JS_IF, "if()\r\n{\r\n\r\n}"},
        {IDC_JS_SWITCH, "switch()\r\n{\r\ncase :\r\nbreak;\r\n}"},
        {IDC_JS_VAR, "var "},
        {1018, "== "},
        {1020, "// "},
        {IDC_JS_QUOTES, "\"\" "},
    };
    for (const auto& b : buttons) {
        // With the caret between x and y, the comparison shows both that the text goes in at the
        // caret and that its neighbours survive.
        editor.Editor().SetText("xy");
        editor.Editor().GotoPos(1);
        Click(editor, b.id);
        EXPECT_EQ(editor.ScriptText(), std::string("x") + b.text + "y") << b.id;
        // The caret goes behind the whole insert, not into its brackets or quotes. For
        // IDC_JS_QUOTES the text is three characters long, so the caret moves from 1 to 4, past
        // the closing quote and the space.
        EXPECT_EQ(editor.Editor().GetCurrentPos(), 1 + static_cast<int>(std::string(b.text).size())) << b.id;
    }

    // Keys pressed one after another read in the order they were pressed.
    editor.Editor().ClearAll();
    // If a key left the caret in front of its text, "1", "2", "3" would come out as 321. Keys with
    // longer labels, such as "!=" and "( )", insert the whole label with no space added around it.
    wxTEST_DIALOG(Click(editor, IDC_JS_KEYBOARD), PressKeys({"1", "2", "3", "+", "-", "!=", "( )", "7"}));
    EXPECT_EQ(editor.ScriptText(), "123+-!=( )7");
    EXPECT_EQ(editor.Editor().GetCurrentPos(), editor.Editor().GetLength());
}

TEST_F(ScriptEditorTest, ASyntaxErrorIsShownWithItsLineAndKeepsTheScript) {
    CScriptItem script;
    script.Script = "var a = 1;";
    CDlgJavaScript editor(nullptr, doc, BinDir(), &script);
    editor.Editor().ClearAll();
    // The second line lacks its closing parenthesis, which gives the check an error at a known
    // line.
    editor.InsertText("var a = 1;\r\nif (a > 2 {\r\n}");

    std::string shown;
    bool passed = true;
    wxTEST_DIALOG(passed = editor.Command().SyntaxCheck(), ExpectMessage(shown, wxID_OK));
    EXPECT_FALSE(passed);
    EXPECT_NE(shown.find("SyntaxError"), std::string::npos) << shown;
    EXPECT_NE(shown.find(":Line:2\nif (a > 2 {"), std::string::npos) << shown;

    std::string summary;
    bool taken = true;
    // Taking the values runs the check again and shows two boxes in a row: the error itself, then
    // the summary. The second expectation needs its own string, as both are filled in one call.
    wxTEST_DIALOG(taken = editor.TakeValues(), ExpectMessage(shown, wxID_OK), ExpectMessage(summary, wxID_OK));
    EXPECT_FALSE(taken);
    EXPECT_EQ(summary, "Javascript syntax error, please check error!");
    // The script item still holds the text it had on opening, so a refused OK writes nothing
    // through the pointer.
    EXPECT_EQ(script.Script, "var a = 1;");

    // A good text and an empty one pass without a message.
    bool anyDialog = false;
    for (const char* text : {"var a = 1;\r\nif (a > 2) {\r\n}", ""}) {
        editor.Editor().SetText(text);
        // Called directly, a passing check is silent; the button's test below expects a message
        // for the same texts.
        wxTEST_DIALOG(passed = editor.Command().SyntaxCheck(), NoDialog(anyDialog));
        EXPECT_TRUE(passed) << text;
    }
    EXPECT_FALSE(anyDialog);
    // The loop ended with the empty text, so this stores an empty script over "var a = 1;".
    wxTEST_DIALOG(taken = editor.TakeValues(), NoDialog(anyDialog));
    EXPECT_TRUE(taken);
    EXPECT_EQ(script.Script, "");
}

TEST_F(ScriptEditorTest, TheSyntaxCheckButtonSaysWhetherTheScriptIsValid) {
    CDlgJavaScript editor(nullptr, doc, BinDir());
    const struct {
        const char* text;
        const char* said;
    } cases[] = {
        {"var a = 1;\r\nif (a > 2) {\r\n}", "The script is valid."},
        {"", "The script is valid."},
        {"if (a > 2 {", "SyntaxError"},
    };
    for (const auto& c : cases) {
        editor.Editor().SetText(c.text);
        std::string shown;
        bool another = false;
        // The first box is answered, and a second one would set the flag. This holds the button to
        // a single message, on success as well as on an error.
        wxTEST_DIALOG(Click(editor, IDC_JS_SYNTAX_CHECK), ExpectMessage(shown, wxID_OK), NoDialog(another));
        EXPECT_NE(shown.find(c.said), std::string::npos) << c.text << ": " << shown;
        EXPECT_FALSE(another) << c.text << ": one box";
    }
}

TEST_F(ScriptEditorTest, TheExecuteTypeShowsItsOwnField) {
    CDlgJavaScript editor(nullptr, doc, BinDir());
    auto& type = Control<wxChoice>(editor, IDC_JS_EXECUTE_TYPE);
    const struct {
        int selection;
        int shown;
        // The labels are listed with their fields, so a label left behind by a hidden field fails
        // too.
        std::vector<int> hidden;
    } cases[] = {
        {kScriptChange, IDC_JS_TAG_NAME, {IDC_JS_CYCLE, IDC_JS_TIME, IDC_JS_CYCLE_LABEL, IDC_JS_TIME_LABEL}},
        {kScriptCycle, IDC_JS_CYCLE, {IDC_JS_TAG_NAME, IDC_JS_TIME, IDC_JS_TAG_LABEL, IDC_JS_TIME_LABEL}},
        {kScriptAtTime, IDC_JS_TIME, {IDC_JS_TAG_NAME, IDC_JS_CYCLE, IDC_JS_TAG_LABEL, IDC_JS_CYCLE_LABEL}},
    };
    for (const auto& c : cases) {
        type.SetSelection(c.selection);
        // SetSelection sends no event in wxWidgets, so the change is announced by hand; otherwise
        // the panel would not switch its fields.
        wxCommandEvent changed(wxEVT_CHOICE, IDC_JS_EXECUTE_TYPE);
        changed.SetEventObject(&type);
        changed.SetInt(c.selection);
        type.GetEventHandler()->ProcessEvent(changed);
        // IsShown reads the control's own flag, so it works although the dialog itself is not on
        // the screen.
        EXPECT_TRUE(editor.Command().FindWindow(c.shown)->IsShown()) << c.selection;
        for (int id : c.hidden) EXPECT_FALSE(editor.Command().FindWindow(id)->IsShown()) << c.selection << " " << id;
    }
}

TEST_F(ScriptEditorTest, AnOpenedScriptShowsItsSettingsAndTextAndOkStoresThem) {
    CScriptItem script;
    script.JSName = "Morning";
    script.Description = "daily";
    script.ExecuteType = kScriptAtTime;
    script.AtTime = "07:30:00";
    script.Script = "var a = 1;\nSaveToDB('Counter');";
    {
        CDlgJavaScript editor(nullptr, doc, BinDir(), &script);
        // The bare line feed in the stored script comes back as it was, not turned into a carriage
        // return and line feed.
        EXPECT_EQ(editor.ScriptText(), script.Script);
        EXPECT_EQ(editor.Editor().GetCurrentPos(), editor.Editor().GetLength());
        int hour = 0, minute = 0, second = 0;
        Control<wxTimePickerCtrl>(editor, IDC_JS_TIME).GetTime(&hour, &minute, &second);
        EXPECT_EQ(std::vector<int>({hour, minute, second}), std::vector<int>({7, 30, 0}));
        EXPECT_EQ(Control<wxTextCtrl>(editor, IDC_JS_NAME).GetValue(), "Morning");
        // Hour, minute and second are entered as 18, 5 and 9 and stored with leading zeros, as
        // "18:05:09".
        Control<wxTimePickerCtrl>(editor, IDC_JS_TIME).SetTime(18, 5, 9);
        ASSERT_TRUE(editor.TakeValues());
    }
    EXPECT_EQ(script.AtTime, "18:05:09");

    // On a tag change: the time stays, the tag name loses the quotes the pickers put around it.
    const struct {
        // The second name is wrapped in double and single quotes at once, and both pairs have to
        // go. The third has none and must pass unchanged.
        const char* entered;
        const char* stored;
    } names[] = {{"'Counter'", "Counter"}, {"\"'Field.Line.Pump.Speed'\"", "Field.Line.Pump.Speed"}, {"V1", "V1"}};
    for (const auto& n : names) {
        CDlgJavaScript editor(nullptr, doc, BinDir(), &script);
        // No event is sent here: TakeValues reads the selected index itself, and the index equals
        // the stored type.
        Control<wxChoice>(editor, IDC_JS_EXECUTE_TYPE).SetSelection(kScriptChange);
        Control<wxTextCtrl>(editor, IDC_JS_TAG_NAME).SetValue(n.entered);
        ASSERT_TRUE(editor.TakeValues());
        EXPECT_EQ(script.TagName, n.stored);
        EXPECT_EQ(script.ExecuteType, kScriptChange);
        // The time belongs to another execute type now, but it is kept, so switching the type back
        // would not lose it.
        EXPECT_EQ(script.AtTime, "18:05:09");
    }

    // A cycle that is not a number keeps the dialog open.
    CDlgJavaScript editor(nullptr, doc, BinDir(), &script);
    Control<wxTextCtrl>(editor, IDC_JS_CYCLE).SetValue("fast");
    std::string message;
    bool taken = true;
    // The loop above left the script on kScriptChange, so the cycle is checked here even though a
    // tag change triggers the script.
    wxTEST_DIALOG(taken = editor.TakeValues(), ExpectMessage(message, wxID_OK));
    EXPECT_FALSE(taken);
}

TEST_F(ScriptEditorTest, AScriptNeedsANameOfItsOwnAndACycleNotBelowZero) {
    auto morning = std::make_unique<CScriptItem>();
    morning->JSName = "Morning";
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards; the
    // document's model owns the item from then on.
    CScriptItem* kept = morning.get();
    doc.Model().Scripts().AddItem(std::move(morning));
    // "MORNING" clashes with the stored "Morning", so names are compared without regard to letter
    // case. A cycle of 0 is the smallest one accepted.
    const struct {
        const char* name;
        const char* cycle;
        const char* message;  // empty when OK takes the values
    } cases[] = {
        {"", "1000", "Please input script name"},
        {"MORNING", "1000", "The name is already exist, please rename another one."},
        {"Evening", "-5", "The cycle cannot be negative."},
        {"Evening", "0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.cycle);
        CDlgJavaScript editor(nullptr, doc, BinDir());
        Control<wxTextCtrl>(editor, IDC_JS_NAME).SetValue(c.name);
        Control<wxTextCtrl>(editor, IDC_JS_CYCLE).SetValue(c.cycle);
        std::string message;
        bool taken = false;
        // An empty expected message means that no box should open, so the call is made without any
        // expected dialog.
        if (*c.message) {
            wxTEST_DIALOG(taken = editor.TakeValues(), ExpectMessage(message, wxID_OK));
        } else {
            taken = editor.TakeValues();
        }
        // On the accepted case message was not touched and is still empty, so one comparison
        // serves both branches.
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(taken, !*c.message);
    }
    // The script keeps its own name.
    CDlgJavaScript same(nullptr, doc, BinDir(), kept);
    // The search for a name already in use has to pass over the item being edited; otherwise
    // "Morning" would clash with itself.
    EXPECT_TRUE(same.TakeValues());
    EXPECT_EQ(kept->JSName, "Morning");
}

TEST_F(ScriptEditorTest, KeywordsAndCatalogueFunctionsAreColoured) {
    CDlgJavaScript editor(nullptr, doc, BinDir());
    CScriptEditor& text = editor.Editor();
    text.SetText("var q = GetTagQuality(\"V1\"); // note\nx = 12;");
    // Scintilla styles text when it is about to be drawn, and this editor is not shown, so the
    // whole text is styled by request; -1 stands for its end.
    text.Colourise(0, -1);
    const struct {
        const char* word;
        int style;
    } words[] = {{"var", CScriptEditor::kStyleKeyword},       {"GetTagQuality", CScriptEditor::kStyleFunction},
                 {"\"V1\"", CScriptEditor::kStyleString},       {"// note", CScriptEditor::kStyleLineComment},
                 {"12", CScriptEditor::kStyleNumber},         {"x", CScriptEditor::kStyleIdentifier}};
    const std::string all = text.TextUtf8();
    for (const auto& w : words) {
        // The offset counts UTF-8 bytes, as GetStyleAt does. The search for x begins at the line
        // break, which keeps it on the second line, and the style is read at the first character
        // of each word.
        const size_t at = all.find(w.word, w.word[0] == 'x' ? all.find('\n') : 0);
        EXPECT_EQ(text.GetStyleAt(static_cast<int>(at)), w.style) << w.word;
    }
    const struct {
        int style;
        long fore;
    } colours[] = {{CScriptEditor::kStyleKeyword, 0x800000}, {CScriptEditor::kStyleFunction, 0x880000},
                   {CScriptEditor::kStyleNumber, 0x808000},  {CScriptEditor::kStyleComment, 0x008000},
                   {CScriptEditor::kStyleString, 0x800080},  {CScriptEditor::kStyleOperator, 0x008080}};
    for (const auto& c : colours) {
        EXPECT_EQ(text.StyleForeRef(c.style), c.fore) << c.style;
        EXPECT_EQ(text.StyleBackRef(c.style), 0xFFFFFF) << c.style;
    }
    EXPECT_TRUE(text.StyleGetBold(CScriptEditor::kStyleKeyword));
    EXPECT_FALSE(text.StyleGetBold(CScriptEditor::kStyleFunction));
    EXPECT_EQ(text.GetCodePage(), wxSTC_CP_UTF8);
}

TEST_F(ScriptEditorTest, TheFunctionPickerFiltersWithLetterCaseAndSortsByName) {
    CDlgJavaScript editor(nullptr, doc, BinDir());
    CDlgSelFunction picker(editor);
    auto& list = Control<wxListCtrl>(picker, IDC_FUNCTION_LIST);
    auto& types = Control<wxComboBox>(picker, IDC_FUNCTION_TYPE);
    // No filter is set at first, so the row count has to match the whole catalogue.
    EXPECT_EQ(list.GetItemCount(), static_cast<int>(editor.Catalogue().Functions().size()));
    const std::vector<std::string> names = ColumnTexts(list, 1);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "ascending at first";

    // Setting the text of an editable wxComboBox raises its text event, which is enough to refill
    // the list.
    types.SetValue("Time");  // in types, names and descriptions
    const std::vector<std::string> upper = ColumnTexts(list, 1);
    EXPECT_NE(std::find(upper.begin(), upper.end(), "Sleep"), upper.end());  // its type is "Time"
    EXPECT_NE(std::find(upper.begin(), upper.end(), "GetTimeStr"), upper.end());
    EXPECT_EQ(std::find(upper.begin(), upper.end(), "MoveValue"), upper.end());
    // Sleep drops out because "time" does not match its type "Time". GetTimeStr has a capital T in
    // its name, so it must be found through its description.
    types.SetValue("time");  // not the type, still in some descriptions
    const std::vector<std::string> lower = ColumnTexts(list, 1);
    EXPECT_EQ(std::find(lower.begin(), lower.end(), "Sleep"), lower.end());
    EXPECT_NE(std::find(lower.begin(), lower.end(), "GetTimeStr"), lower.end());

    types.SetValue("All");
    // The list starts in ascending order, so the first call turns it round to descending and the
    // second restores it.
    picker.SortByName();
    std::vector<std::string> sorted = ColumnTexts(list, 1);
    EXPECT_TRUE(std::is_sorted(sorted.rbegin(), sorted.rend())) << "descending after one click";
    picker.SortByName();
    sorted = ColumnTexts(list, 1);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end())) << "ascending after two";

    // The row is looked up after sorting, as the sort moves the functions to other rows.
    const long row = FindRow(list, 1, "WriteToTag");
    SelectRow(list, row);
    picker.ShowParameters(row);
    auto& params = Control<wxListCtrl>(picker, IDC_FUNCTION_PARAMS);
    ASSERT_EQ(params.GetItemCount(), 2);
    // Parameters are numbered from 0, so the second row carries "1".
    EXPECT_EQ(params.GetItemText(1, 0), "1");
    EXPECT_EQ(params.GetItemText(1, 2), "String");
    ASSERT_TRUE(picker.TakeValues());
    // The parameters are shown but not filled in: the result has empty parentheses, ready for the
    // tag pickers.
    EXPECT_EQ(picker.Result(), "WriteToTag();\r\n");

    SelectRow(list, -1);
    // A new picker is needed, as the first one already holds a result.
    CDlgSelFunction none(editor);
    SelectRow(Control<wxListCtrl>(none, IDC_FUNCTION_LIST), -1);
    EXPECT_FALSE(none.TakeValues());
    EXPECT_EQ(none.Result(), "");
}

TEST_F(ScriptEditorTest, WithoutACatalogueThePickerOffersNothing) {
    // A folder without a catalogue does not stop the editor from opening; the function list is
    // just empty and there is nothing to take.
    CDlgJavaScript editor(nullptr, doc, BinDir() / "no-such-folder");
    EXPECT_TRUE(editor.Catalogue().Functions().empty());
    CDlgSelFunction picker(editor);
    EXPECT_EQ(Control<wxListCtrl>(picker, IDC_FUNCTION_LIST).GetItemCount(), 0);
    EXPECT_EQ(Control<wxComboBox>(picker, IDC_FUNCTION_TYPE).GetCount(), 1u);
    EXPECT_FALSE(picker.TakeValues());
}

// On a desktop, in both languages: what is typed after the panel's inserts
// follows them, as if it had been typed all along.
TEST_F(ScriptEditorTest, TypingAfterPanelInsertsContinuesAfterThem) {
    // Simulated keys go to the window that has the focus, so a running window manager is needed
    // before anything is typed.
    velmora::testing::CWindowManager windowManager;
    ASSERT_TRUE(windowManager.Running());
    const auto type = [](const char* text) {
        wxUIActionSimulator().Text(text);
        // The key strokes arrive as events, so the loop has to run for a while before the text can
        // be compared or another button clicked.
        velmora::testing::PumpFor(std::chrono::milliseconds(300));
    };
    for (const auto& [language, name] : {std::pair{kLangEnglish, "en"}, std::pair{uint16_t{2052}, "zh"}}) {
        SCOPED_TRACE(name);
        // The language is set before the dialog is built, and each round builds a new one.
        SelectAndStoreToolLanguage(language);
        CDlgJavaScript editor(nullptr, doc, BinDir());
        editor.Show();
        ASSERT_TRUE(velmora::testing::PumpUntil([&] { return editor.IsShownOnScreen(); }));
        velmora::testing::PumpFor(std::chrono::milliseconds(300));
        // Typing works here only if each insert hands the focus back to the editor. The text grows
        // as "var ", "n ", "= ", "'Counter'", " ", "+ ", "123", ";".
        Click(editor, IDC_JS_VAR);
        type("n ");
        Click(editor, 1025);  // =
        wxTEST_DIALOG(Click(editor, IDC_JS_INTERNAL_TAG), PickVariable("Counter"));
        type(" ");
        Click(editor, 1017);  // +
        wxTEST_DIALOG(Click(editor, IDC_JS_KEYBOARD), PressKeys({"1", "2", "3"}));
        type(";");
        EXPECT_EQ(editor.ScriptText(), "var n = 'Counter' + 123;");
        SaveScreen(std::string("script_editor_after_panel_input_") + name);
        editor.Hide();
    }
}

// A script made through the list, stored in the project, reopened, and run
// by the real runtime: its cyclic run sets the variable a Modbus master reads.
TEST_F(ScriptEditorTest, AScriptMadeInTheListIsSavedReopenedAndRunByTheRunTime) {
    {
        CDlgJavaScriptList list(nullptr, doc, BinDir());
        wxCommandEvent command;
        // The handler is called directly and opens the editor, whose own pickers are answered
        // inside the lambda by nested expectations. If TakeValues refuses, the lambda cancels and
        // the count below fails.
        wxTEST_DIALOG(list.OnNew(command), ExpectDialog<CDlgJavaScript>([](CDlgJavaScript& editor) {
                          Control<wxTextCtrl>(editor, IDC_JS_NAME).SetValue("Count");
                          Control<wxTextCtrl>(editor, IDC_JS_CYCLE).SetValue("200");
                          BuildCounterScript(editor);
                          return editor.TakeValues() ? wxID_OK : wxID_CANCEL;
                      }));
        EXPECT_EQ(ColumnTexts(Control<wxListCtrl>(list, IDC_JS_LIST), 1), std::vector<std::string>{"Count"});
    }
    ASSERT_EQ(doc.Model().Scripts().GetCount(), 1u);
    EXPECT_TRUE(doc.IsModified());

    // Copied before the document is loaded again, so nothing below relies on a tag of the earlier
    // model.
    const int counterAddr = counter->ModbusAddr;
    TempFolder folder;
    ASSERT_TRUE(doc.OnSaveDocument(folder / "scripts.zvp"));
    // The same document is filled again from the file, so the checks below see what was saved.
    ASSERT_TRUE(doc.OnOpenDocument(folder / "scripts.zvp"));
    ASSERT_EQ(doc.Model().Scripts().GetCount(), 1u);
    const CScriptItem& stored = *doc.Model().Scripts().GetAt(0);
    EXPECT_EQ(stored.JSName, "Count");
    EXPECT_EQ(stored.Interval, 200);
    // The test chose no execute type, so a new script starts out as cyclic.
    EXPECT_EQ(stored.ExecuteType, kScriptCycle);
    {
        CDlgJavaScriptList list(nullptr, doc, BinDir());
        // OnModify does nothing without a selected row.
        SelectRow(Control<wxListCtrl>(list, IDC_JS_LIST), 0);
        std::string reopened;
        wxCommandEvent command;
        wxTEST_DIALOG(list.OnModify(command), ExpectDialog<CDlgJavaScript>([&reopened](CDlgJavaScript& editor) {
                          reopened = editor.ScriptText();
                          // Cancelling leaves the stored script as it was loaded.
                          return wxID_CANCEL;
                      }));
        // The file keeps the text without its last line break.
        EXPECT_EQ(reopened.substr(0, reopened.find_first_of("\r\n")) + "\r\n", kCounterScript);
    }

    velmora::testing::CRunTimeProcess runtime;
    // The runtime gets the bytes of the saved file, so it runs what the editor stored.
    runtime.WriteProject(folder.Read("scripts.zvp"));
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    velmora::testing::CModbusMaster master(doc.Model().Servers.Port);
    ASSERT_TRUE(master.Connect());
    // The register is polled, not read once, because the script has to run first.
    EXPECT_TRUE(master.WaitForRegisters(counterAddr, {4242})) << runtime.Output();
}

}  // namespace velmora::tool::testing
