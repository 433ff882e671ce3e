// Hostile text through every import form, then saved: the file opens again in
// the tool's model, in the runtime's project loader and in a strict XML reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run_log.h"
#include "common/xml_document.h"
#include "exchange/csv_exchange.h"
#include "exchange/node_tag_target.h"
#include "exchange/sheet_exchange.h"
#include "exchange/tag_clipboard.h"
#include "manager/run_time_manager.h"
#include "nodes/project_model.h"
#include "projectfile/project_file.h"
#include "python_script.h"
#include "support/event_capture.h"
#include "support/project_builder.h"
#include "support/protocol_folder.h"
#include "support/temp_folder.h"
#include "temp_config_home.h"
#include "workbook/workbook.h"

namespace velmora::tool {
namespace {

// Taken from the constant of the exchange code, since the tests here are about the content of the
// fields and not the layout of the header.
const std::string kTagHeader = std::string(kTagCsvHeader) + "\r\n";
const std::string kVariableHeader = std::string(kVariableCsvHeader) + "\r\n";

// Python's expat, which refuses what XML 1.0 does not allow.
constexpr const char* kStrictReader = "import sys, xml.dom.minidom\nxml.dom.minidom.parse(sys.argv[1])\n";

// Holds a project with one device and collects the lines of the run log. The constructor body runs
// after the members are built, so the model and the log are ready when it fills them.
class HostileTextTest : public ::testing::Test {
protected:
    HostileTextTest() {
        CDriverNode& plant = testing::AddDriver(model, "Plant", "netmbap");
        meter = &testing::AddDevice(testing::AddChannel(plant, "Line"), "Meter", 1);
        // The sink keeps a pointer to this fixture, so the destructor has to remove it before the
        // members go away.
        SetRunLogSink([this](int, const std::string& text) { runLog.push_back(text); });
    }
    ~HostileTextTest() override { SetRunLogSink(nullptr); }

    velmora::testing::TempConfigHome profile;
    testing::ProtocolFolder shipped;
    testing::EventCapture events;
    testing::TempFolder dir;
    CProjectModel model;
    CDeviceNode* meter = nullptr;
    std::vector<std::string> runLog;
};

// All import forms feed the same model, which is then saved once and opened by three readers. Text
// with markup characters must come through escaped, while text XML cannot hold must be stopped at
// import, because escaping cannot help there.
TEST_F(HostileTextTest, NoImportFormMakesAFileThatAReaderRefuses) {
    // CSV lists as a Western spreadsheet program writes them: Windows-1252.
    const std::string tagRow = ",Holding Register,7,Word,4X(Holding Register),7,";
    const std::string tail = ",0,0,0,0,10,0,1000,0,x\r\n";
    CNodeTagTarget device(*meter);
    // Only the first row gets in. Bell has a control character in its name and Esc has one in its
    // description, but the result is still Imported.
    ASSERT_EQ(ImportTagsCsv(dir.Write("tags.csv", kTagHeader + ("1,K\xFChler" + tagRow + "\x80 \"<&>\"" + tail) +
                                                      ("2,Bell\a" + tagRow + "x" + tail) +
                                                      ("3,Esc" + tagRow + "a\x1B[0m" + tail)),
                            device),
              CsvImportResult::Imported);
    CNodeTagTarget variables(model.Variables());
    const std::string variableRow = ",Word,1,4X(Holding Register),20,";
    // The length 3 is given because the text contains a zero byte, at which a plain C string would
    // end.
    ASSERT_EQ(ImportVariablesCsv(dir.Write("variables.csv", kVariableHeader + ("1,S\xFC\xDF" + variableRow + "'\xB0'" + tail) +
                                                                ("2,Nul" + variableRow + std::string("a\0b", 3) + tail)),
                                 variables),
              CsvImportResult::Imported);

    // A workbook of the variable layout.
    CWorkbook book;
    ASSERT_TRUE(book.New(1));
    CWorksheet& sheet = *book.GetWorksheet(0);
    // The first description would close a CDATA section or open a comment if it were written raw.
    // The form feed and the backspace make the other two rows unfit for XML.
    const std::vector<std::pair<std::string, std::string>> sheetRows = {
        {"Grenzwert", "]]> & <!-- -->"}, {"Form\f", "feed"}, {"Back", "space\b"}};
    // Row 0 and column 0 stay empty. The columns follow the variable list: name, type, station,
    // Modbus type, address and description.
    int row = 1;
    for (const auto& [name, description] : sheetRows) {
        sheet.Cell(row, 1)->SetWString(name);
        sheet.Cell(row, 2)->SetWString("Word");
        sheet.Cell(row, 3)->SetInteger(1);
        sheet.Cell(row, 4)->SetWString("4X(Holding Register)");
        // Gives 31, 32 and 33, clear of address 20 used by the CSV variables.
        sheet.Cell(row, 5)->SetInteger(30 + row);
        sheet.Cell(row, 6)->SetWString(description);
        ++row;
    }
    ASSERT_TRUE(book.SaveAs(dir / "variables.xls"));
    ASSERT_TRUE(ImportVariableWorkbook(dir / "variables.xls", variables));

    // Clipboard records, as another program may put them there.
    CTagItem quoted;
    quoted.Name = "Quoted";
    quoted.Address = "3";
    // Adds a no-break space and a character outside the basic plane, which takes four bytes in
    // UTF-8.
    quoted.Description = "\"'<>&\u00A0\U0001F6B0";
    CTagItem vertical;
    vertical.Name = "Vertical";
    vertical.Description = "a\vb";
    const CTagItem* clean[] = {&quoted};
    const CTagItem* spoilt[] = {&quoted, &vertical};
    EXPECT_EQ(PasteTags(CopyTags(clean), device).size(), 1u);
    // One bad tag refuses the whole paste, the good one included, whereas a CSV import drops only
    // the bad row.
    EXPECT_TRUE(PasteTags(CopyTags(spoilt), device).empty());

    const std::filesystem::path file = dir / "hostile.zvp";
    std::string error;
    ASSERT_TRUE(SaveProjectFile(model, file, error)) << error;

    CXmlDocument again;
    ASSERT_TRUE(ParseProjectFile(file, again, error)) << error;
    CProjectModel reopened;
    LoadProjectXml(reopened, again);
    // Equal counts show that no tag was lost on the way through the file; the names below show
    // that the text survived too.
    EXPECT_EQ(reopened.GetTagCount(), model.GetTagCount());
    const CDeviceNode& reopenedMeter = *reopened.Drivers().GetAt(0)->Channels().GetAt(0)->Devices().GetAt(0);
    EXPECT_NE(reopenedMeter.FindTagByName("K\u00FChler"), nullptr);
    EXPECT_NE(reopenedMeter.FindTagByName("Quoted"), nullptr);

    const std::filesystem::path reader = dir.Write("strict.py", kStrictReader);
    // The script has no error handling of its own, so a parse error ends it with a nonzero exit
    // code and its traceback goes into the failure message.
    const testing::ScriptRun strict = testing::RunPythonScript(reader, {file.string()}, dir.Path());
    EXPECT_TRUE(strict.finished && strict.exitCode == 0) << strict.err;

    CRunTimeManager runtime;
    runtime.LoadProject(file);
    // One variable came from the CSV list and the other from the workbook, so the runtime is
    // checked against both forms.
    EXPECT_NE(runtime.FindItem("S\u00FC\u00DF"), nullptr);
    EXPECT_NE(runtime.FindItem("Grenzwert"), nullptr);
    // A load problem shows up in the run log, so the collected lines are searched as well as the
    // items.
    for (const std::string& line : runLog) EXPECT_EQ(line.find("Failed to read"), std::string::npos) << line;
}

}  // namespace
}  // namespace velmora::tool
