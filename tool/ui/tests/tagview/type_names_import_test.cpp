// Import EXCEL... of rows that name their register kind and types as the tag
// view shows them, under English and Chinese: a workbook written by xlwt (its
// texts below U+0100 stored in 8 bits) and a CSV file.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filedlg.h>

#include <fstream>

#include "app/ui_strings.h"
#include "common/language_table.h"
#include "desktop_window.h"
#include "exchange/csv_exchange.h"
#include "frame/command_ids.h"
#include "nodes/channel_node.h"
#include "nodes/device_node.h"
#include "python_script.h"
#include "support/wx_test_app.h"
#include "tag/tag_item.h"
#include "tag/tag_types.h"
#include "ui_fixture.h"
#include "views/event_view.h"
#include "views/tag_columns.h"
#include "views/tag_type_texts.h"
#include "views/tag_view.h"

namespace velmora::tool::testing {
namespace {

constexpr uint16_t kChinese = 2052;
// The comma forces quotes around the field in the CSV file, and µ and ° lie outside ASCII, so a
// wrong decoding shows when the imported description is compared.
constexpr const char* kDescription = "4-20 µA, 25°C";

// The three names as they stand in a row of the import file. The default register kind lets a row
// that is about something else give just its two type names and still be valid.
struct TypeNames {
    std::string dataType;
    std::string modbusType;
    std::string registerKind = "Holding Register";  // netmbap's
};

struct ImportRow {
    std::string name;
    TypeNames types;
};

class TypeNamesImportTest : public UiTest {
protected:
    // Relies on the layout of the sample project: the first device of the first channel of
    // "Plant". A project must be open before this is called.
    CDeviceNode& Pump() { return *Doc().FindDriver("Plant")->Channels().GetAt(0)->Devices().GetAt(0); }

    const CTagItem* PumpTag(const std::string& name) {
        for (const CTagItem* tag : Pump().Tags()) {
            // Returns the first match, so a test has to give each imported row a name of its own.
            // A null result is how the tests recognise a refused row.
            if (tag->Name == name) return tag;
        }
        return nullptr;
    }

    // The names the tag view shows for the Word "Speed" read from and served in the holding registers.
    TypeNames ShownNames(CTagView& view) {
        for (std::size_t row = 0; row < view.ShownCount(); ++row) {
            // Rows are searched by name because the position of the tag depends on how the view is
            // sorted.
            if (view.ShownTag(row)->Name != "Speed") continue;
            const long item = static_cast<long>(row);
            return {view.GetItemText(item, kColDataType).utf8_string(),
                    view.GetItemText(item, kColModbusType).utf8_string(),
                    view.GetItemText(item, kColRegisterType).utf8_string()};
        }
        // This failure does not stop the test: the caller goes on with empty type names and the
        // default register kind.
        ADD_FAILURE() << "Speed is not shown";
        return {};
    }

    // Builds a JSON array of rows by hand and passes it to a Python script that writes the
    // workbook. Texts go in without escaping, so they must not contain quotes or backslashes.
    std::filesystem::path WriteWorkbook(const std::string& name, const std::vector<ImportRow>& rows) {
        std::string json = "[";
        int number = 0;
        for (const ImportRow& row : rows) {
            ++number;
            if (number > 1) json += ",";
            // An empty register kind leaves its cell empty.
            const std::string kind = row.types.registerKind.empty() ? "null" : "\"" + row.types.registerKind + "\"";
            // The first row named A becomes [1,"A","Holding Register","40001","Word","4X",21,...].
            // The seventh field is 20 plus the row number and so differs from row to row, while
            // the register address is the same for all.
            json += "[" + std::to_string(number) + ",\"" + row.name + "\"," + kind + ",\"40001\",\"" +
                    row.types.dataType + "\",\"" + row.types.modbusType + "\"," + std::to_string(20 + number) + ",\"" +
                    kDescription + "\"]";
        }
        json += "]";
        const std::filesystem::path file = folder / name;
        const ScriptRun written = RunPythonScript(PeerScript("xlwt_tag_rows.py"), {file.string(), json}, folder.Path());
        // The script's error output goes into the message. The path is returned even after a
        // failure, so the import that follows will then fail as well.
        EXPECT_TRUE(written.finished && written.exitCode == 0) << written.err;
        return file;
    }

    // Writes the same rows as comma-separated text, so both forms can be checked against the same
    // expectations. An empty register kind leaves two commas side by side.
    std::filesystem::path WriteCsv(const std::string& name, const std::vector<ImportRow>& rows) {
        std::string text = std::string(kTagCsvHeader) + "\r\n";
        int number = 0;
        for (const ImportRow& row : rows) {
            const std::string n = std::to_string(++number);
            // Only the description is quoted; the other fields must stay free of commas and
            // quotes.
            text += n + "," + row.name + "," + row.types.registerKind + ",40001," + row.types.dataType + "," +
                    row.types.modbusType + "," +
                    std::to_string(20 + number) + ",\"" + kDescription + "\",0,0,0,0,10,0,1000,0,x\r\n";
        }
        const std::filesystem::path file = folder / name;
        // Binary mode keeps each line end as the CR LF written above. The temporary stream closes
        // at the end of the statement, so the file is complete before its path is returned.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
};

// The import's own tables of the names agree with the catalog the windows show
// them from, for every type.
TEST_F(TypeNamesImportTest, EveryTypeNameTheWindowsShowInEitherLanguageReadsBackAsItsType) {
    for (const uint16_t language : {kLangEnglish, kChinese}) {
        SelectAndStoreToolLanguage(language);
        CTagItem tag;
        // Runs over the codes from first to last inclusive, so a type added between them is
        // covered without a change here. Two types sharing one shown name would fail, as the text
        // could read back as just one of them.
        for (int type = kTypeNone; type <= kTypeTime; ++type) {
            tag.DataType = type;
            const std::string shown = ShownDataType(tag);
            EXPECT_EQ(FindDataType(shown), type) << shown << ", language " << language;
        }
        for (int type = 0; type < kModbusTypeCount; ++type) {
            tag.ModbusType = type;
            const std::string shown = ShownModbusType(tag);
            EXPECT_EQ(FindModbusType(shown), type) << shown << ", language " << language;
        }
    }
}

TEST_F(TypeNamesImportTest, RowsNamingTypesAsEitherLanguageShowsThemImportAndOtherNamesAreRefusedInTheToolsLanguage) {
    CMainFrame& main = OpenFrame();
    ASSERT_TRUE(Doc().OnOpenDocument(WriteSampleProject("sample.zvp")));
    Doc().SelectNode(&Pump());
    CTagView& view = main.TagView();
    std::vector<TypeNames> shown;
    // The order matters: shown[0] holds the English names and shown[1] the Chinese ones, and the
    // rows below pick them by index.
    for (const uint16_t language : {kLangEnglish, kChinese}) {
        SelectAndStoreToolLanguage(language);
        main.ApplyLanguage();
        shown.push_back(ShownNames(view));
    }
    // Makes sure that the view really changed its language; otherwise the "Chinese" rows would
    // only repeat the English names.
    ASSERT_EQ(shown[1].modbusType, "4X(保持寄存器)") << "as the Chinese tag view shows it";
    ASSERT_EQ(shown[1].dataType, "字");
    ASSERT_EQ(shown[1].registerKind, "Holding Register") << "the protocol description's name in either language";

    const struct {
        uint16_t language;
        std::vector<std::string> refusals;  // of rows 4 to 7
        const char* counts;
        const char* screenshot;
    } languages[] = {
        {kLangEnglish,
         {"Row 4: 'ModbusType' cannot use the value '4X(保持)'!",
          "Row 5: 'RegType' cannot use the value 'Holding Registers'!",
          "Row 6: 'RegType' cannot use the value 'Holding Register '!", "Row 7: 'RegType' cannot use the value ''!"},
         "Import: 8 rows read, 4 skipped.", "tool_import_type_names_en"},
        {kChinese,
         {"第 4 行：“ModbusType”不能使用数值“4X(保持)”！", "第 5 行：“RegType”不能使用数值“Holding Registers”！",
          "第 6 行：“RegType”不能使用数值“Holding Register ”！", "第 7 行：“RegType”不能使用数值“”！"},
         "导入：读取 8 行，跳过 4 行。", "tool_import_type_names_zh"},
    };
    for (const auto& l : languages) {
        SelectAndStoreToolLanguage(l.language);
        main.ApplyLanguage();
        for (const char* form : {"xls", "csv"}) {
            // Four imports go into the same device. A suffix such as _csv_2052 keeps their tag
            // names apart, so a tag that is found must come from the current import.
            const std::string suffix = std::string("_") + form + "_" + std::to_string(l.language);
            SCOPED_TRACE(suffix);
            // Messages count rows from 1, so rows 4 to 7 are indexes 3 to 6. The bare code 4X is
            // accepted but a shortened shown name is not; a register kind may differ in case, but
            // not by a plural or a trailing blank.
            const std::vector<ImportRow> rows = {
                {"English" + suffix, shown[0]},
                {"Chinese" + suffix, shown[1]},
                {"Code" + suffix, {"Word", "4X"}},
                {"Bad" + suffix, {"Word", "4X(保持)"}},
                {"Plural" + suffix, {"Word", "4X", "Holding Registers"}},
                {"Blank" + suffix, {"Word", "4X", "Holding Register "}},
                {"NoKind" + suffix, {"Word", "4X", ""}},
                {"Kind" + suffix, {"Word", "4X", "holding register"}},
            };
            const std::vector<std::size_t> imported = {0, 1, 2, 7};
            const std::filesystem::path file =
                form == std::string("xls") ? WriteWorkbook("tags" + suffix + ".xls", rows)
                                           : WriteCsv("tags" + suffix + ".csv", rows);
            const std::size_t before = main.EventView().LineCount();
            Doc().SelectNode(&Pump());
            // Gives wx an idle pass for its pending interface updates after the selection, before
            // the menu item is clicked.
            wxTheApp->ProcessIdle();
            wxTEST_DIALOG(EXPECT_TRUE(ClickMenuItem(main, ID_TAG_IMPORT)),
                          wxExpectModal<wxFileDialog>(wxString::FromUTF8(file.string())));
            for (const std::size_t i : imported) {
                const CTagItem* tag = PumpTag(rows[i].name);
                ASSERT_NE(tag, nullptr) << rows[i].name;
                EXPECT_EQ(tag->DataType, kTypeWord) << rows[i].name;
                EXPECT_EQ(tag->ModbusType, kModbusHoldingRegisters) << rows[i].name;
                EXPECT_EQ(tag->Description, kDescription) << rows[i].name;
                // The tag keeps the register kind as spelled in the file, so the last row stores
                // "holding register" in lower case and still gets register ID 3.
                EXPECT_EQ(tag->RegisterName, rows[i].types.registerKind) << rows[i].name;
                EXPECT_EQ(tag->RegisterID, 3) << rows[i].name;
            }
            for (std::size_t i = 3; i < 7; ++i) EXPECT_EQ(PumpTag(rows[i].name), nullptr) << rows[i].name;
            // Lines logged before the click may still be on their way.
            const CEventView& events = main.EventView();
            std::size_t lines = 0;
            // An import adds five lines: four refusals, then the counts. Waiting for the counts as
            // the last line shows that it has finished, and the assertion keeps lines - 5 below
            // from wrapping under zero.
            ASSERT_TRUE(velmora::testing::PumpUntil([&] {
                lines = events.LineCount();
                return lines >= before + 5 && events.Line(lines - 1).text == l.counts;
            }));
            std::vector<std::string> refusals;
            // Taken back from the end, not forward from the earlier count, because late lines from
            // before the click may have come in between. With 20 lines these are indexes 15 to 18.
            for (std::size_t line = lines - 5; line < lines - 1; ++line) refusals.push_back(events.Line(line).text);
            EXPECT_EQ(refusals, l.refusals);
        }
        main.Update();
        velmora::testing::PumpFor(std::chrono::milliseconds(300));  // let it paint
        SaveScreen(l.screenshot);
    }
}

}  // namespace
}  // namespace velmora::tool::testing
