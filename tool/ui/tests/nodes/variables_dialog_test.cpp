// The internal variable dialogs: the variable's checks and its Modbus
// registration, and the list's rows, commands, sorting, exchange files and
// selector mode.
#include <wx/clipbrd.h>

#include <filesystem>
#include <fstream>

#include "dialogs/dlg_new_variable.h"
#include "dialogs/dlg_variables.h"
#include "frame/command_ids.h"
#include "node_test_support.h"
#include "support/wx_test_app.h"
#include "tag/tag_item.h"

namespace velmora::tool::testing {
namespace {

// Drives the variable list and its New Variable dialog over a document with two devices, Pump at
// station 1 and Valve at station 2. Opening the list makes a status tag per device, so in an
// unsorted list rows 0 and 1 are those tags and the first added variable is row 2. Tests call
// RunCommand() with modal expectations playing the user, then compare the rows, the model's
// variables and the Modbus registry. Commands that act on rows need Select() first. The clipboard
// and file test replaces the document, and closes the list before doing so.
class VariableDialogs : public NodeDialogTest {
protected:
    void SetUp() override {
        NodeDialogTest::SetUp();
        driver = &NewDriver("netmbap", "Field");
        line = &NewNetwork(*driver, "Line");
        pump = &NewDevice(*line, "Pump", 1);
        valve = &NewDevice(*line, "Valve", 2);
    }

    // Fills the variable dialog's fields.
    static std::function<void(CDlgNewVariable&)> Values(std::string name, int dataType, int modbusType, int modbusAddr,
                                                        int station = 1, std::string value = "") {
        return [=](CDlgNewVariable& d) {
            SetText(d, IDC_VARIABLE_NAME, name);
            // The type list starts after None, hence code less one; the station list is indexed by
            // the station number itself.
            Choose(d, IDC_DATA_TYPE, dataType - 1);
            Choose(d, IDC_MODBUS_TYPE, modbusType);
            SetText(d, IDC_MODBUS_ADDRESS, std::to_string(modbusAddr));
            Choose(d, IDC_VARIABLE_MODBUS_ID, station);
            SetText(d, IDC_VARIABLE_VALUE, value);
        };
    }
    // A new variable through the list's New command; the one made, or null.
    CTagItem* NewVariable(CDlgVariables& list, const std::function<void(CDlgNewVariable&)>& fill, std::string name) {
        wxTEST_DIALOG(list.RunCommand(ID_VARIABLE_NEW), Fill<CDlgNewVariable>(fill));
        // Looks among the variables by name, so after a refusal the result is null only when no
        // variable has that name.
        return doc->Model().Variables().FindTagByName(name);
    }
    CTagItem* Add(CDlgVariables& list, std::string name, int dataType, int modbusType, int modbusAddr, int station = 1,
                  std::string value = "") {
        return NewVariable(list, Values(name, dataType, modbusType, modbusAddr, station, value), name);
    }
    static void Select(CDlgVariables& list, std::initializer_list<long> rows) {
        // Item -1 addresses every row in a wxListCtrl, so the old selection is cleared before the
        // new rows are added to it.
        list.List().SetItemState(-1, 0, wxLIST_STATE_SELECTED);
        for (long row : rows) list.List().SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    static std::vector<std::string> Column(CDlgVariables& list, long column) {
        std::vector<std::string> texts;
        // Reads the texts through CellText() in the current row order, which makes the result show
        // the effect of a sort.
        for (long row = 0; row < static_cast<long>(list.Rows().size()); ++row) texts.push_back(list.CellText(row, column));
        return texts;
    }
    CModbusRegistry& Registry() { return doc->Model().Registry(); }
    static std::string ClipboardText() {
        wxClipboardLocker locker;
        wxTextDataObject text;
        // The locker opens the clipboard and closes it on return. If it could not be opened, or
        // holds no text, the result is an empty string.
        return !!locker && wxTheClipboard->GetData(text) ? text.GetText().utf8_string() : std::string();
    }

    CDriverNode* driver = nullptr;
    CNetWorkChannel* line = nullptr;
    CDeviceNode* pump = nullptr;
    CDeviceNode* valve = nullptr;
};

TEST_F(VariableDialogs, TheListShowsStatusTagsThenVariables) {
    CDlgVariables list(parent, *doc, false);
    ASSERT_EQ(list.Rows().size(), 2u);  // each device's status tag, made on opening
    EXPECT_EQ(list.Rows()[0], pump->GetStatusTag());
    EXPECT_EQ(list.Rows()[1], valve->GetStatusTag());
    EXPECT_EQ(list.List().GetColumnCount(), 8);

    CTagItem* level = Add(list, "Level", kTypeWord, kModbusHoldingRegisters, 10, 1, "7");
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(list.Rows().size(), 3u);
    // The first column counts rows from one, so row index 2 shows 3. The others follow as name,
    // type, value, station, register type and address; the sort test relies on name being 1 and
    // address 6.
    EXPECT_EQ(list.CellText(2, 0), "3");
    EXPECT_EQ(list.CellText(2, 1), "Level");
    EXPECT_EQ(list.CellText(2, 2), "Word");
    EXPECT_EQ(list.CellText(2, 3), "7");
    EXPECT_EQ(list.CellText(2, 4), "1");
    EXPECT_EQ(list.CellText(2, 5), "4X(Holding Register)");
    EXPECT_EQ(list.CellText(2, 6), "10");
    EXPECT_TRUE(doc->IsModified());
}

// Covers the four Modbus register types, then follows one variable's registration through a change
// of station and a delete.
TEST_F(VariableDialogs, AVariableTakesItsRegisterTypesFlagsAndItsStationsUnit) {
    CDlgVariables list(parent, *doc, false);
    const struct {
        int modbusType;
        int digital;
        int writable;
    } expected[] = {{kModbusCoils, 1, 1}, {kModbusInputs, 1, 0}, {kModbusInputRegisters, 0, 0}, {kModbusHoldingRegisters, 0, 1}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.modbusType);
        const std::string name = "V" + std::to_string(e.modbusType);
        // Every variable asks for address 3, but the checks use the address the tag ended up with,
        // so a move by the registry does not matter.
        CTagItem* tag = Add(list, name, e.modbusType < 2 ? kTypeBoolean : kTypeFloat, e.modbusType, 3);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->Digital, e.digital);
        EXPECT_EQ(tag->Writable, e.writable);
        EXPECT_EQ(Registry().GetTag(Registry().UnitOfStation(1), e.modbusType, tag->ModbusAddr), tag);
    }

    // A new station moves the registration; deleting leaves none behind.
    CTagItem* moved = doc->Model().Variables().FindTagByName("V3");
    // Kept because the edit may give the variable another address at its new station, and the old
    // place has to be checked as well.
    const int addr = moved->ModbusAddr;
    // Turns the tag into its row index by its position in Rows(), instead of assuming where it was
    // added.
    Select(list, {static_cast<long>(std::ranges::find(list.Rows(), moved) - list.Rows().begin())});
    wxTEST_DIALOG(list.RunCommand(ID_VARIABLE_PROPERTIES),
                  Fill<CDlgNewVariable>([](CDlgNewVariable& d) { Choose(d, IDC_VARIABLE_MODBUS_ID, 2); }));
    EXPECT_EQ(moved->ModbusID, 2);
    EXPECT_EQ(Registry().GetTag(Registry().UnitOfStation(1), kModbusHoldingRegisters, addr), nullptr);
    EXPECT_EQ(Registry().GetTag(Registry().UnitOfStation(2), kModbusHoldingRegisters, moved->ModbusAddr), moved);
    // Copied while the variable still exists; the pointer must not be read after the delete.
    const int movedAddr = moved->ModbusAddr;
    // There is no new Select() here: the delete works on the row selected for the edit, so the
    // selection has to survive the dialog.
    EXPECT_TRUE(list.RunCommand(ID_VARIABLE_DELETE));
    EXPECT_EQ(doc->Model().Variables().FindTagByName("V3"), nullptr);
    EXPECT_EQ(Registry().GetTag(Registry().UnitOfStation(2), kModbusHoldingRegisters, movedAddr), nullptr);
    EXPECT_EQ(Registry().GetTag(Registry().UnitOfStation(1), kModbusHoldingRegisters, addr), nullptr);
}

// Every case must leave the model's total and the list's rows unchanged, whatever the check that
// stopped it.
TEST_F(VariableDialogs, RefusalsShowTheirMessageAndAddNothing) {
    CDlgVariables list(parent, *doc, false);
    Add(list, "Level", kTypeWord, kModbusHoldingRegisters, 1);
    const int count = doc->Model().GetTagCount();
    // The first case also has an empty name, so it fixes that the address is checked before the
    // name. The value limits are tested just outside: 65536 is one more than a Word holds, and
    // 1e39 exceeds the largest float, about 3.4e38.
    const struct {
        const char* what;
        std::function<void(CDlgNewVariable&)> fill;
        const char* message;
    } cases[] = {
        {"address 0", Values("", kTypeWord, kModbusHoldingRegisters, 0), "Please enter an integer between 1 and 10000."},
        {"address beyond the served block", Values("A", kTypeWord, kModbusHoldingRegisters, 10001),
         "Please enter an integer between 1 and 10000."},
        {"Word value that is no number", Values("A", kTypeWord, kModbusHoldingRegisters, 2, 1, "abc"),
         "The value does not fit the data type!"},
        {"Word value out of range", Values("A", kTypeWord, kModbusHoldingRegisters, 2, 1, "65536"),
         "The value does not fit the data type!"},
        {"Float value out of range", Values("A", kTypeFloat, kModbusHoldingRegisters, 2, 1, "1e39"),
         "The value does not fit the data type!"},
        {"empty name", Values("", kTypeWord, kModbusHoldingRegisters, 2), "Please input tag name"},
        {"station of no device", Values("Other", kTypeWord, kModbusHoldingRegisters, 2, 9), "Invalid Modbus ID"},
        {"name with a dot", Values("A.B", kTypeWord, kModbusHoldingRegisters, 2), "Name does not accept Dots!"},
        {"value with a control character", Values("A", kTypeWord, kModbusHoldingRegisters, 2, 1, "7\b"),
         "'Value' does not accept control characters!"},
        {"name of another case", Values("LEVEL", kTypeWord, kModbusHoldingRegisters, 2),
         "The name is already exist, please rename another one."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string message;
        wxTEST_DIALOG(list.RunCommand(ID_VARIABLE_NEW), Fill<CDlgNewVariable>(c.fill), ExpectMessage(message, wxID_OK));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(doc->Model().GetTagCount(), count);
        // Two status tags and Level; a refused variable would make it 4.
        EXPECT_EQ(list.Rows().size(), 3u);
    }
}

// New proposes the name used last, made free among the variables, so that
// OK takes it once another address is typed.
TEST_F(VariableDialogs, NewProposesAFreeNameThatOkTakes) {
    CDlgVariables list(parent, *doc, false);
    const struct {
        const char* what;
        std::vector<const char*> typedBefore;  // variables entered with these names first
        const char* proposed;
    } steps[] = {
        {"first variable", {}, "VarName_1"},
        {"after VarName_1", {}, "VarName_2"},
        {"after a typed name", {"Level"}, "Level1"},
        {"names taken in another letter case", {"flow8", "FLOW7"}, "FLOW9"},
    };
    // Gives each variable a Modbus address of its own, so that an address clash plays no part in
    // the test.
    int address = 100;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        for (const char* name : step.typedBefore) Add(list, name, kTypeWord, kModbusHoldingRegisters, address++);
        std::string proposed;
        bool refused = false;
        // Only the address is typed; the name goes back as proposed. A message box after OK would
        // be reported through refused.
        wxTEST_DIALOG(list.RunCommand(ID_VARIABLE_NEW), Fill<CDlgNewVariable>([&](CDlgNewVariable& d) {
                          proposed = EditText(d, IDC_VARIABLE_NAME);
                          SetText(d, IDC_MODBUS_ADDRESS, std::to_string(address++));
                      }),
                      NoDialog(refused));
        EXPECT_EQ(proposed, step.proposed);
        EXPECT_FALSE(refused) << "OK takes the proposal";
        EXPECT_NE(doc->Model().Variables().FindTagByName(proposed), nullptr);
    }
}

// While monitoring, the list's buttons offer no New, Import or Paste, as the
// main window offers no editing; Copy and Copy Tag Name stay.
TEST_F(VariableDialogs, WhileMonitoringNewImportAndPasteAreOff) {
    CDlgVariables list(parent, *doc, false);
    Add(list, "Level", kTypeWord, kModbusHoldingRegisters, 1);
    Select(list, {2});
    // Puts a variable on the clipboard, so Paste would have something to insert. The selected row
    // likewise gives the copy commands something to act on.
    list.RunCommand(ID_VARIABLE_COPY);
    list.Show();
    // wxWidgets sends idle updates to windows that are visible on screen, so the buttons would
    // keep their old state in a hidden list.
    ASSERT_TRUE(velmora::testing::PumpUntil([&] { return list.IsShownOnScreen(); }));
    const struct {
        int id;
        bool whileMonitoring;
    } buttons[] = {{ID_VARIABLE_NEW, false},   {ID_VARIABLE_IMPORT, false},   {ID_VARIABLE_PASTE, false},
                   {ID_VARIABLE_COPY, true},   {ID_VARIABLE_COPY_NAME, true}, {ID_VARIABLE_EXPORT, true}};
    doc->SetLocalMode(false);
    // Monitoring comes first and editing second, so the second pass also proves that the buttons
    // come back on.
    for (const bool monitoring : {true, false}) {
        if (monitoring) doc->StartMonitor();
        else doc->StopMonitor();
        velmora::testing::PumpFor(std::chrono::milliseconds(300));  // the idle update of the buttons
        for (const auto& b : buttons) {
            // Outside monitoring all six buttons must be on; while monitoring, just those marked
            // in the table.
            const bool offered = !monitoring || b.whileMonitoring;
            EXPECT_EQ(Control<wxWindow>(list, b.id).IsEnabled(), offered) << b.id << (monitoring ? " monitoring" : "");
        }
        if (!monitoring) continue;
        bool shown = false;
        const std::size_t rows = list.Rows().size();
        // The two clicks are wrapped in a lambda called on the spot, so that one expectation
        // covers both.
        wxTEST_DIALOG([&] {
            Click(list, ID_VARIABLE_NEW);
            Click(list, ID_VARIABLE_PASTE);
        }(), NoDialog(shown));
        EXPECT_FALSE(shown);
        // Compares with the count taken before the clicks; a Paste that still worked would add a
        // row for the copied variable.
        EXPECT_EQ(list.Rows().size(), rows) << "nothing pasted";
    }
    list.Hide();
}

// A status tag can be opened and described, but the name field is locked, and a delete that
// includes it passes over it.
TEST_F(VariableDialogs, StatusTagsKeepTheirNameAndAreNeverDeleted) {
    CDlgVariables list(parent, *doc, false);
    Add(list, "Level", kTypeWord, kModbusHoldingRegisters, 1);
    CTagItem* status = pump->GetStatusTag();
    const std::string name = status->Name;
    // Row 0 is Pump's status tag.
    Select(list, {0});
    wxTEST_DIALOG(list.RunCommand(ID_VARIABLE_PROPERTIES), Fill<CDlgNewVariable>([](CDlgNewVariable& d) {
                      EXPECT_FALSE(Control<wxTextCtrl>(d, IDC_VARIABLE_NAME).IsEnabled());
                      SetText(d, IDC_DESCRIPTION, "link");
                  }));
    EXPECT_EQ(status->Name, name);
    EXPECT_EQ(status->Description, "link");

    // The selection mixes both status tags with Level. The command still succeeds and removes
    // Level alone.
    Select(list, {0, 1, 2});
    EXPECT_TRUE(list.RunCommand(ID_VARIABLE_DELETE));
    ASSERT_EQ(list.Rows().size(), 2u);
    EXPECT_EQ(list.Rows()[0], pump->GetStatusTag());
    EXPECT_EQ(list.Rows()[1], valve->GetStatusTag());
    EXPECT_EQ(doc->Model().Variables().Tags().GetCount(), 0u);
    // With nothing selected the selection commands are off.
    EXPECT_FALSE(list.RunCommand(ID_VARIABLE_PROPERTIES));
}

TEST_F(VariableDialogs, HeaderClicksSortAndToggleTheDirection) {
    CDlgVariables list(parent, *doc, false);
    Add(list, "B", kTypeWord, kModbusHoldingRegisters, 30);
    Add(list, "C", kTypeWord, kModbusHoldingRegisters, 10);
    Add(list, "A", kTypeWord, kModbusHoldingRegisters, 20);
    list.SortByColumn(6);
    // Both status tags sit at address 1, at their own stations, which accounts for the two ones.
    // The first click on the column sorts from high to low.
    EXPECT_EQ(Column(list, 6), (std::vector<std::string>{"30", "20", "10", "1", "1"}));
    // A second click on the same column reverses the order.
    list.SortByColumn(6);
    EXPECT_EQ(Column(list, 6), (std::vector<std::string>{"1", "1", "10", "20", "30"}));
    // Another column keeps the direction: names last to first.
    list.SortByColumn(1);
    EXPECT_EQ(Column(list, 1).front(), "C");
    // The status tags' names begin with a dollar sign, which sorts before the letters, so the
    // three variables fill rows 0 to 2 and A is the last of them.
    EXPECT_EQ(Column(list, 1).at(2), "A");
}

// Opens the list with its last argument true, which makes activating a row yield a name to be read
// with SelectedName().
TEST_F(VariableDialogs, SelectorModeReturnsTheQuotedName) {
    CDlgVariables selector(parent, *doc, true);
    Add(selector, "Level", kTypeWord, kModbusHoldingRegisters, 1);
    std::string message;
    // Nothing is selected yet, so activation asks for a tag instead of returning one.
    wxTEST_DIALOG(selector.ActivateSelection(), ExpectMessage(message, wxID_OK));
    EXPECT_EQ(message, "Please select tag name");
    Select(selector, {2});
    selector.ActivateSelection();
    // The single quotes are part of the returned text, not added by the caller.
    EXPECT_EQ(selector.SelectedName(), "'Level'");
}

TEST_F(VariableDialogs, ClipboardAndFilesCarryTheVariables) {
    // On the heap so that it can be closed before the document it refers to is replaced.
    auto list = std::make_unique<CDlgVariables>(parent, *doc, false);
    Add(*list, "Level", kTypeFloat, kModbusHoldingRegisters, 5, 1, "1.5");
    Add(*list, "Run", kTypeBoolean, kModbusCoils, 3, 2);
    // Pump's status tag, Level and Run. Valve's status tag in row 1 is left out, and so is missing
    // from the joined names.
    Select(*list, {0, 2, 3});
    ASSERT_TRUE(list->RunCommand(ID_VARIABLE_COPY_NAME));
    EXPECT_EQ(ClipboardText(), "$.Field.Line.Pump.CommStatus|Level|Run");
    ASSERT_TRUE(list->RunCommand(ID_VARIABLE_COPY));  // the variables only
    ASSERT_TRUE(list->RunCommand(ID_VARIABLE_PASTE));
    // Two variables and their two pasted copies make 4; with the two status tags the list has 6
    // rows. Had the status tag been copied too, the count would be higher.
    ASSERT_EQ(doc->Model().Variables().Tags().GetCount(), 4u);
    EXPECT_EQ(list->Rows().size(), 6u);

    const std::filesystem::path folder = home.Path();
    for (const char* file : {"vars.xls", "vars.csv"}) {
        ASSERT_TRUE(list->ExportTo((folder / file).string()));
        ASSERT_TRUE(std::filesystem::exists(folder / file)) << file;
    }
    // Read while the first project is still there; the imported variable has to come back at the
    // same address.
    const int levelAddr = doc->Model().Variables().FindTagByName("Level")->ModbusAddr;
    // The list holds a reference to the document, so it has to go before doc does.
    list.reset();
    for (const char* file : {"vars.xls", "vars.csv"}) {
        SCOPED_TRACE(file);
        // Imported into a fresh project, the variables come back by name.
        doc.reset();
        // Built after the old document is gone. The fixture's driver, line, pump and valve belong
        // to that old document and must not be used from here on.
        doc = std::make_unique<CDoc>(CDoc::Services{.dialogs = &dialogs});
        // Just one device this time. Run was made for station 2, which has no device here, and the
        // import must still bring it in.
        NewDevice(NewNetwork(NewDriver("netmbap", "Field"), "Line"), "Pump", 1);
        CDlgVariables fresh(parent, *doc, false);
        ASSERT_TRUE(fresh.ImportFrom((folder / file).string()));
        const CTagItem* level = doc->Model().Variables().FindTagByName("Level");
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->DataType, kTypeFloat);
        EXPECT_EQ(level->ModbusAddr, levelAddr);
        EXPECT_EQ(doc->Model().Variables().Tags().GetCount(), 4u);
        // One status tag for the single device plus the four imported variables.
        EXPECT_EQ(fresh.Rows().size(), 5u);
        EXPECT_TRUE(doc->IsModified());

        std::string message;
        // A file that does not exist makes the import return false and name the full path in its
        // message.
        wxTEST_DIALOG(EXPECT_FALSE(fresh.ImportFrom((folder / "missing.csv").string())), ExpectMessage(message, wxID_OK));
        EXPECT_EQ(message, "Failed to import '" + (folder / "missing.csv").string() + "' file!");
    }
}

}  // namespace
}  // namespace velmora::tool::testing
