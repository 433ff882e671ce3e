// Tag lists written to workbooks, read by xlrd and imported back.
#include "exchange/sheet_exchange.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "cell_dump.h"
#include "common/language_table.h"
#include "common/outside_text.h"
#include "exchange_fixture.h"
#include "python_script.h"
#include "tag/tag_item.h"
#include "workbook/workbook.h"

namespace velmora::tool {
namespace {

using testing::DumpWithXlrd;
using testing::FakeTagTarget;

// The xlrd listing of one sheet: a header row of texts, then rows whose
// cells are numbers (given as such) or texts.
struct SheetCell {
    // Selects the word "number" or "text" in the listing; the value itself is kept as text in both
    // cases.
    bool number;
    std::string value;
};
// Takes whole numbers, so N(40) is listed as 40 without a decimal point.
SheetCell N(int value) { return {true, std::to_string(value)}; }
SheetCell T(std::string value) { return {false, std::move(value)}; }

// Builds the text DumpWithXlrd is expected to give: a line for the sheet, then one line a cell
// with row, column, type and value parted by tabs. N(1) as the first cell of the second row gives
// 1, 0, number, 1. Columns count up without gaps, so a row with an empty cell in the middle cannot
// be written this way.
std::string Listing(std::initializer_list<std::initializer_list<SheetCell>> rows) {
    std::string out = "sheet\t0\tSheet1\n";
    int row = 0;
    for (const auto& cells : rows) {
        int column = 0;
        for (const SheetCell& cell : cells) {
            out += std::to_string(row);
            out += '\t';
            out += std::to_string(column++);
            out += cell.number ? "\tnumber\t" : "\ttext\t";
            out += cell.value;
            out += '\n';
        }
        ++row;
    }
    return out;
}

// Starts each test with two source tags of different kinds, a Boolean coil and a Float holding
// register. Exports are checked through xlrd, an independent reader, so that a mistake shared by
// our writer and reader does not cancel out; imports go to separate targets.
class SheetExchangeTest : public testing::ExchangeFixture {
protected:
    void SetUp() override {
        // The values matter for the project tree layout alone, which has a Value column.
        AddValve().SetValue("1", kToolQualityGood, "");
        CTagItem& flow = AddFlow();
        // A letter outside ASCII in the name shows whether the text survives writing, xlrd and the
        // import.
        flow.Name = "Flow_Ölstand";
        flow.SetValue("12.5", kToolQualityGood, "");
    }
};

TEST_F(SheetExchangeTest, TagViewLayoutReadByXlrdAndImportedBack) {
    const auto file = dir / "tags.xls";
    ASSERT_TRUE(ExportTagViewWorkbook(file, source.Tags()));
    // Ids and Modbus addresses must be stored as numbers, register addresses as texts, even when
    // they look like 40001.
    EXPECT_EQ(DumpWithXlrd(file, dir.Path()),
              Listing({
                  {T("ID"), T("Name"), T("RegType"), T("RegAddress"), T("DataType"), T("ModbusType"),
                   T("ModbusAddress"), T("Description")},
                  {N(1), T("Valve"), T("0X"), T("12"), T("Boolean"), T("0X(Coil Status)"), N(3), T("Inlet valve")},
                  {N(2), T("Flow_Ölstand"), T("4X"), T("40001"), T("Float"), T("4X(Holding Register)"), N(40),
                   T("Main flow")},
              }));

    ASSERT_TRUE(ImportTagWorkbook(file, target));
    ASSERT_EQ(target.list.GetCount(), 2u);
    // The whole file is one batch for the target, not one batch a row.
    EXPECT_EQ(target.importBatches, 1);
    for (std::size_t i = 0; i < 2; ++i) {
        const CTagItem& original = *source.list.GetAt(i);
        const CTagItem& imported = *target.list.GetAt(i);
        EXPECT_EQ(imported.Name, original.Name);
        EXPECT_EQ(imported.RegisterID, original.RegisterID);
        EXPECT_EQ(imported.RegisterName, original.RegisterName);
        EXPECT_EQ(imported.Address, original.Address);
        EXPECT_EQ(imported.DataType, original.DataType);
        EXPECT_EQ(imported.ModbusType, original.ModbusType);
        EXPECT_EQ(imported.ModbusAddr, original.ModbusAddr);
        EXPECT_EQ(imported.Description, original.Description);
        // The tag must also be found in the registry under the unit of the target's owner, not
        // just stand in the list.
        EXPECT_EQ(registry.GetTag(target.owner.GetUnit(), imported.ModbusType, imported.ModbusAddr), &imported);
    }
    // The sheet has no columns for these two; the import takes them from the register kind, 0X for
    // Valve and 4X for Flow.
    EXPECT_EQ(target.list.GetAt(0)->Digital, 1);
    EXPECT_EQ(target.list.GetAt(1)->Writable, 1);
}

TEST_F(SheetExchangeTest, ProjectTreeLayoutShowsFullNamesValuesAndStations) {
    const auto file = dir / "tree.xls";
    // The second member is the station, listed under Modbus ID; the tag's place in the vector
    // gives the ID column.
    const std::vector<TreeSheetRow> rows = {{source.list.GetAt(0), 1}, {source.list.GetAt(1), 1}};
    ASSERT_TRUE(ExportTreeWorkbook(file, rows));
    // Unlike the tag view, this layout writes names with their path, D1.C1.Dev1.Valve, and adds
    // the value and the station.
    EXPECT_EQ(DumpWithXlrd(file, dir.Path()),
              Listing({
                  {T("ID"), T("Name"), T("RegType"), T("RegAddress"), T("DataType"), T("Value"), T("Modbus ID"),
                   T("Modbus Register"), T("Modbus Address"), T("Description")},
                  {N(1), T("D1.C1.Dev1.Valve"), T("0X"), T("12"), T("Boolean"), T("1"), N(1), T("0X(Coil Status)"),
                   N(3), T("Inlet valve")},
                  {N(2), T("D1.C1.Dev1.Flow_Ölstand"), T("4X"), T("40001"), T("Float"), T("12.5 *"), N(1),
                   T("4X(Holding Register)"), N(40), T("Main flow")},
              }));
}

TEST_F(SheetExchangeTest, VariableLayoutReadByXlrdAndImportedBackInTheirStations) {
    // The two variables differ in station, 2 and 7, and in register type, so a column that was
    // mixed up or ignored on import cannot go unnoticed.
    CTagItem& level = variables.Add("Level", kModbusInputRegisters, 5);
    level.ModbusID = 2;
    level.DataType = kTypeWord;
    level.Description = "Tank";
    CTagItem& alarm = variables.Add("Alarm", kModbusCoils, 9);
    alarm.ModbusID = 7;
    alarm.Description = "Horn";
    const auto file = dir / "variables.xls";
    ASSERT_TRUE(ExportVariableWorkbook(file, variables.Tags()));
    EXPECT_EQ(DumpWithXlrd(file, dir.Path()),
              Listing({
                  {T("ID"), T("Name"), T("DataType"), T("Modbus ID"), T("ModbusType"), T("ModbusAddress"),
                   T("Description")},
                  {N(1), T("Level"), T("Word"), N(2), T("3X(Input Register)"), N(5), T("Tank")},
                  {N(2), T("Alarm"), T("Boolean"), N(7), T("0X(Coil Status)"), N(9), T("Horn")},
              }));

    // An empty target of its own, so the two tags counted below can come from the file alone.
    FakeTagTarget imported(registry);
    ASSERT_TRUE(ImportVariableWorkbook(file, imported));
    ASSERT_EQ(imported.list.GetCount(), 2u);
    const CTagItem* importedLevel = imported.FindByName("Level");
    EXPECT_EQ(importedLevel->ModbusID, 2);
    EXPECT_EQ(importedLevel->DataType, kTypeWord);
    EXPECT_EQ(importedLevel->ModbusType, kModbusInputRegisters);
    // Access has no column here either: an input register must come back as neither digital nor
    // writable, a coil as both.
    EXPECT_EQ(importedLevel->Digital, 0);
    EXPECT_EQ(importedLevel->Writable, 0);
    EXPECT_EQ(importedLevel->Description, "Tank");
    // Variables are registered by the station in their row, so the unit is looked up from the
    // Modbus ID instead of an owner.
    EXPECT_EQ(registry.GetTag(registry.UnitOfStation(2), kModbusInputRegisters, 5), importedLevel);
    const CTagItem* importedAlarm = imported.FindByName("Alarm");
    EXPECT_EQ(importedAlarm->Digital, 1);
    EXPECT_EQ(importedAlarm->Writable, 1);
    EXPECT_EQ(registry.GetTag(registry.UnitOfStation(7), kModbusCoils, 9), importedAlarm);
}

// Cells as people type them into a sheet rather than as the export writes them.
TEST_F(SheetExchangeTest, CellsOfOtherTypesReadAsTheImportDefines) {
    CWorkbook book;
    ASSERT_TRUE(book.New(1));
    CWorksheet& sheet = *book.GetWorksheet(0);
    // Adds a register kind called "4", for the row whose kind cell holds the number 4.0.
    target.owner.registers.push_back({"Area 4", 0, 1, 4, "4"});
    // Gives the rows a valid kind, data type and Modbus type first; the lines below then replace
    // single cells, so each row shows the effect of those cells alone.
    for (int row = 1; row <= 4; ++row) {
        sheet.Cell(row, 2)->SetWString("4X");
        sheet.Cell(row, 4)->SetWString("Word");
        sheet.Cell(row, 5)->SetWString("4X(Holding Register)");
    }
    sheet.Cell(1, 1)->SetInteger(42);            // a number as name
    // Has to become the text "40001", without a decimal part.
    sheet.Cell(1, 3)->SetDouble(40001.0);        // address as a number
    sheet.Cell(1, 6)->SetWString("12");          // a text Modbus address leaves it
    sheet.Cell(2, 1)->SetWString("Pump.1");      // refused
    sheet.Cell(3, 1)->SetDouble(7.0);            // a name from a floating-point number
    sheet.Cell(3, 2)->SetDouble(4.0);            // register kind "4"
    sheet.Cell(3, 3)->SetWString("40002");
    sheet.Cell(3, 6)->SetDouble(17.9);           // truncated
    sheet.Cell(4, 1)->SetWString("Coded");
    sheet.Cell(4, 3)->SetWString("40003");
    sheet.Cell(4, 4)->SetInteger(2);             // a data type given by its code: no name the tool writes
    ImportTagSheet(sheet, target);
    // Rows 2 and 4 are refused, each with its own message, and the summary still counts all four
    // as read.
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"Name does not accept Dots!",
                                                         "Row 4: 'DataType' cannot use the value '2'!",
                                                         "Import: 4 rows read, 2 skipped."}));
    ASSERT_EQ(target.list.GetCount(), 2u);
    const CTagItem* numbered = target.FindByName("42");
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(numbered->Address, "40001");
    EXPECT_EQ(numbered->DataType, kTypeWord);
    EXPECT_EQ(numbered->ModbusAddr, 0) << "a text cell leaves the new tag's address";
    const CTagItem* fraction = target.FindByName("7");
    ASSERT_NE(fraction, nullptr);
    EXPECT_EQ(fraction->RegisterName, "4");
    // The fraction is cut off, not rounded: 17.9 gives 17.
    EXPECT_EQ(fraction->ModbusAddr, 17);
    EXPECT_EQ(fraction->ModbusType, kModbusHoldingRegisters);

    CWorkbook stations;
    ASSERT_TRUE(stations.New(1));
    CWorksheet& variableSheet = *stations.GetWorksheet(0);
    // Each case fills the station cell in its own way: 4.9 is cut to 4, "5 west" gives its leading
    // number 5, and a cell without a value gives 0.
    const struct {
        const char* name;
        std::function<void(CWorkbookCell&)> station;
        int expected;
    } cases[] = {
        {"ByInteger", [](CWorkbookCell& cell) { cell.SetInteger(3); }, 3},
        {"ByFraction", [](CWorkbookCell& cell) { cell.SetDouble(4.9); }, 4},
        {"ByText", [](CWorkbookCell& cell) { cell.SetWString("5 west"); }, 5},
        {"ByNothing", [](CWorkbookCell&) {}, 0},
    };
    int row = 1;
    for (const auto& c : cases) {
        variableSheet.Cell(row, 1)->SetWString(c.name);
        variableSheet.Cell(row, 2)->SetWString("Word");
        variableSheet.Cell(row, 4)->SetWString("4X(Holding Register)");
        // Column 3 is the Modbus ID of the variable layout. No Modbus address is set in column 5,
        // and the rows must be imported all the same.
        c.station(*variableSheet.Cell(row, 3));
        ++row;
    }
    ImportVariableSheet(variableSheet, variables);
    for (const auto& c : cases) {
        const CTagItem* variable = variables.FindByName(c.name);
        ASSERT_NE(variable, nullptr) << c.name;
        EXPECT_EQ(variable->ModbusID, c.expected) << c.name;
    }
}

TEST_F(SheetExchangeTest, AFileThatIsNoWorkbookImportsNothing) {
    const auto file = dir / "not.xls";
    // Plain text under a workbook's name: the import must judge the content, not the extension.
    std::ofstream(file) << "id,Name\r\n";
    EXPECT_FALSE(ImportTagWorkbook(file, target));
    EXPECT_FALSE(ImportVariableWorkbook(dir / "missing.xls", variables));
    EXPECT_EQ(target.list.GetCount(), 0u);
    // An export that cannot create its file must report it by its result.
    EXPECT_FALSE(ExportTagViewWorkbook(dir / "no-such-folder" / "x.xls", source.Tags()));
}

// Formulas as an independent writer stores them: the result in the formula
// record, a text result in the STRING record after it.
TEST_F(SheetExchangeTest, FormulaCellsGiveTheResultTheFileStores) {
    const auto file = dir / "formulas.xls";
    // The script writes the workbook with xlwt. Its exit code is checked first, so that a failed
    // script is reported with its own error text and not as a failed import.
    const testing::ScriptRun written =
        testing::RunPythonScript(testing::PeerScript("xlwt_formula_tags.py"), {file.string()}, dir.Path());
    ASSERT_TRUE(written.finished && written.exitCode == 0) << written.err;
    // Makes sure the file really stores the results, the text FName and the number 15, before the
    // import is judged by them.
    const std::string listing = DumpWithXlrd(file, dir.Path());
    EXPECT_NE(listing.find("1\t1\ttext\tFName\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("1\t3\tnumber\t15\n"), std::string::npos) << listing;

    ASSERT_TRUE(ImportTagWorkbook(file, target));
    ASSERT_EQ(target.list.GetCount(), 2u);
    const CTagItem* text = target.FindByName("FName");
    ASSERT_NE(text, nullptr);
    // The formula's number 15 is read like a typed number and becomes the text "15".
    EXPECT_EQ(text->Address, "15");
    EXPECT_EQ(text->ModbusAddr, 10);
    const CTagItem* number = target.FindByName("42");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->Address, "40001");
    // The summary is the sole message: a row without a name is counted as skipped but gets no line
    // of its own.
    EXPECT_EQ(events.Texts(), std::vector<std::string>{"Import: 3 rows read, 1 skipped."})
        << "the row whose name formula gives the empty text";
}

// A text whose characters are all below U+0100 is stored by xlwt in 8 bits,
// by our writer in 16; both import unchanged whatever the language.
TEST_F(SheetExchangeTest, TextsOfXlwtAndOfOurOwnWorkbooksImportUnchangedUnderEveryLanguage) {
    constexpr const char* kDescription = "4-20 µA, 25°C";
    const auto xlwtFile = dir / "xlwt.xls";
    // Repeats the text of kDescription inside the JSON; the two must be changed together, as both
    // files are compared with kDescription.
    const std::string rows = R"json([[1, "Sensor_µ", "4X", "40001", "Word", "4X(Holding Register)", 3, "4-20 µA, 25°C"]])json";
    const testing::ScriptRun written =
        testing::RunPythonScript(testing::PeerScript("xlwt_tag_rows.py"), {xlwtFile.string(), rows}, dir.Path());
    ASSERT_TRUE(written.finished && written.exitCode == 0) << written.err;
    // Loads the file to prove the precondition of the test. If xlwt had stored the text in 16
    // bits, the import of 8-bit texts would not be tried at all.
    CWorkbook stored;
    ASSERT_TRUE(stored.Load(xlwtFile)) << stored.LastError();
    ASSERT_EQ(stored.GetWorksheet(0)->Cell(1, 7)->Type(), CellType::String) << "xlwt stores the text in 8 bits";

    const auto ownFile = dir / "own.xls";
    // Joins the two tags of SetUp, so our own file has three rows; the check picks this one by
    // name.
    CTagItem& meter = source.Add("Meter_µ", kModbusHoldingRegisters, 50, 4, "40050");
    meter.RegisterName = "4X";
    meter.Description = kDescription;
    ASSERT_TRUE(ExportTagViewWorkbook(ownFile, source.Tags()));

    for (const uint16_t language : {kLangEnglish, uint16_t{2052}}) {
        SetOutsideTextLanguage(language);
        for (const auto& [file, name] : {std::pair{xlwtFile, "Sensor_µ"}, std::pair{ownFile, "Meter_µ"}}) {
            // A new target for each pair of language and file, so a tag from an earlier import
            // cannot satisfy the lookup.
            FakeTagTarget into{registry, "D1.C1.Dev3.", 3};
            // The kind "4X" is looked up among the owner's registers; without this copy the new
            // target would not know it.
            into.owner.registers = target.owner.registers;
            ASSERT_TRUE(ImportTagWorkbook(file, into)) << file;
            const CTagItem* tag = into.FindByName(name);
            ASSERT_NE(tag, nullptr) << name << ", language " << language;
            EXPECT_EQ(tag->Name, name) << "language " << language;
            EXPECT_EQ(tag->Description, kDescription) << name << ", language " << language;
        }
    }
    // The language is set for the whole process and would otherwise carry over into the tests that
    // run after this one.
    SetOutsideTextLanguage(kLangEnglish);
}

TEST_F(SheetExchangeTest, ARowWithAControlCharacterIsSkippedNamingItsField) {
    CWorkbook book;
    ASSERT_TRUE(book.New(1));
    CWorksheet& sheet = *book.GetWorksheet(0);
    // Three rows have a control character in a different field each. The fourth has a line break
    // in its description, which is allowed.
    const struct {
        int column;
        const char* text;
    } rows[] = {{1, "Bell\a"}, {3, "40\x1B"}, {7, "form\ffeed"}, {7, "two\r\nlines"}};
    int row = 1;
    for (const auto& r : rows) {
        sheet.Cell(row, 1)->SetWString("Tag" + std::to_string(row));
        sheet.Cell(row, 2)->SetWString("4X");
        sheet.Cell(row, 3)->SetWString(std::to_string(row));
        // Written last, so that it replaces the valid name or address set above; in the other
        // order the bad text would be lost.
        sheet.Cell(row, r.column)->SetWString(r.text);
        ++row;
    }
    ImportTagSheet(sheet, target);
    // The field is named by its column title and the row by its number; the fourth row gives no
    // message.
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"Row 1: 'Name' does not accept control characters!",
                                                         "Row 2: 'RegAddress' does not accept control characters!",
                                                         "Row 3: 'Description' does not accept control characters!",
                                                         "Import: 4 rows read, 3 skipped."}));
    ASSERT_EQ(target.list.GetCount(), 1u);
    // The line break must arrive unchanged, with both of its characters.
    EXPECT_EQ(target.list.GetAt(0)->Description, "two\r\nlines");
}

// A sheet ends at row 65535: a longer list is refused whole, with the limit.
TEST_F(SheetExchangeTest, MoreTagsThanASheetHoldsExportNothing) {
    // One tag too many: row 0 is the header, so rows 1 to 65535 hold 65535 tags and this makes
    // 65536. The vector gets its full size at once, so the pointers taken to its elements stay
    // valid.
    std::vector<CTagItem> many(CWorksheet::kMaxRow + 1);
    std::vector<const CTagItem*> tags;
    std::vector<TreeSheetRow> rows;
    for (CTagItem& tag : many) {
        // The number of tags collected so far serves as the counter, giving T0, T1 and so on.
        tag.Name = "T" + std::to_string(tags.size());
        tags.push_back(&tag);
        rows.push_back({&tag, 1});
    }
    // The limit holds for each of the three layouts; the wrappers give them one signature so that
    // the same checks can run on all.
    const struct {
        const char* what;
        std::function<bool(const std::filesystem::path&)> exportTo;
    } layouts[] = {
        {"tag view", [&](const std::filesystem::path& file) { return ExportTagViewWorkbook(file, tags); }},
        {"project tree", [&](const std::filesystem::path& file) { return ExportTreeWorkbook(file, rows); }},
        {"variables", [&](const std::filesystem::path& file) { return ExportVariableWorkbook(file, tags); }},
    };
    for (const auto& layout : layouts) {
        const auto file = dir / (std::string(layout.what) + ".xls");
        EXPECT_FALSE(layout.exportTo(file)) << layout.what;
        // The refusal must leave no file behind, not even an empty or a partly filled one.
        EXPECT_FALSE(std::filesystem::exists(file)) << layout.what;
        // Exactly one message is expected in each round, so the check relies on Texts() handing
        // over just what came since the previous call.
        EXPECT_EQ(events.Texts(),
                  std::vector<std::string>{"An Excel sheet holds at most 65535 tags; 65536 tags were not exported."})
            << layout.what;
    }
}

}  // namespace
}  // namespace velmora::tool
