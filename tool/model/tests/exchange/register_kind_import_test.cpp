// The register kind column of imported rows on the real project tree: a kind
// of the device's driver (netmbap's protocol description) by its name, in any
// letter case, is read with its access; any other name, an empty one or one
// that differs by a blank skips its row with a message naming the column.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "exchange/csv_exchange.h"
#include "exchange/node_tag_target.h"
#include "exchange/sheet_exchange.h"
#include "nodes/project_model.h"
#include "support/event_capture.h"
#include "support/project_builder.h"
#include "support/protocol_folder.h"
#include "support/temp_folder.h"
#include "workbook/workbook.h"

namespace velmora::tool {
namespace {

using namespace testing;

// The text of a register kind column and the register id it must be read as. The id is optional
// because 0 is a real id, that of Coil Status, and could not also stand for a skipped row.
struct KindCase {
    const char* regType;
    std::optional<int> registerId;  // none: the row is skipped
};

// Four names are accepted and five refused, among them near misses such as a plural and a trailing
// blank. The position matters: case i is row i + 1 and tag K(i + 1) in both tests.
const KindCase kCases[] = {
    {"Holding Register", 3},
    {"holding register", 3},
    {"Holding Register FC16", 4},
    {"Coil Status", 0},
    {"Foo Register", std::nullopt},
    {"Holding Registers", std::nullopt},
    {"Holding Register ", std::nullopt},
    {"", std::nullopt},
    {"4X(Holding Register)", std::nullopt},
};

std::string RowName(std::size_t index) { return "K" + std::to_string(index + 1); }

// Both tests put the same table into a different form, import it into the one device and share the
// check of tags and messages.
class RegisterKindImportTest : public ::testing::Test {
protected:
    // Row i + 1 of the import held case i.
    void ExpectCasesRead(const char* form) {
        SCOPED_TRACE(form);
        std::vector<std::string> expected;
        int skipped = 0;
        for (std::size_t i = 0; i < std::size(kCases); ++i) {
            const KindCase& c = kCases[i];
            const CTagItem* tag = device.FindTagByName(RowName(i));
            if (!c.registerId) {
                EXPECT_EQ(tag, nullptr) << "'" << c.regType << "'";
                // The value is quoted as it was given, so the trailing blank has to appear before
                // the closing quote. Rows count from 1, without the header.
                expected.push_back("Row " + std::to_string(i + 1) + ": 'RegType' cannot use the value '" + c.regType +
                                   "'!");
                ++skipped;
                continue;
            }
            ASSERT_NE(tag, nullptr) << c.regType;
            // The expected access comes from the driver's own definition, so the test follows the
            // protocol description instead of repeating it.
            const CRegisterDef* kind = driver.FindRegisterById(*c.registerId);
            ASSERT_NE(kind, nullptr);
            EXPECT_EQ(tag->RegisterID, kind->RegID) << c.regType;
            EXPECT_EQ(tag->Writable, kind->Writable) << c.regType;
            EXPECT_EQ(tag->Digital, kind->IsDigital) << c.regType;
            EXPECT_EQ(tag->DataType, kTypeWord) << c.regType;
        }
        expected.push_back("Import: " + std::to_string(std::size(kCases)) + " rows read, " + std::to_string(skipped) +
                           " skipped.");
        // Compares the whole list in order: the skipped rows first, then the summary, here 9 rows
        // read and 5 skipped. Any further message fails the test.
        EXPECT_EQ(events.Texts(), expected);
    }

    ProtocolFolder shipped;
    TempFolder dir;
    EventCapture events;
    CProjectModel model;
    CDriverNode& driver = AddDriver(model, "D1", "netmbap");
    CDeviceNode& device = AddDevice(AddChannel(driver, "C1"), "Dev1", 1);
    CNodeTagTarget target{device};
};

TEST_F(RegisterKindImportTest, CsvRowsAreReadByTheDriversKindNamesOnly) {
    std::string text = std::string(kTagCsvHeader) + "\r\n";
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const std::string number = std::to_string(i + 1);
        // Each row has its own name, address and Modbus address, so the kind is what decides. The
        // first reads 1,K1,Holding Register,1,Word and so on.
        text += number + "," + RowName(i) + "," + kCases[i].regType + "," + number + ",Word,4X(Holding Register)," +
                number + ",,0,0,0,0,10,0,1000,0,x\r\n";
    }
    const auto file = dir / "kinds.csv";
    // Binary mode keeps the line ends as written; the temporary stream closes at the end of the
    // statement, before the import opens the file.
    std::ofstream(file, std::ios::binary) << text;
    ASSERT_EQ(ImportTagsCsv(file, target), CsvImportResult::Imported);
    ExpectCasesRead("CSV");
}

TEST_F(RegisterKindImportTest, WorkbookRowsAreReadByTheDriversKindNamesOnly) {
    CWorkbook book;
    ASSERT_TRUE(book.New(1));
    CWorksheet& sheet = *book.GetWorksheet(0);
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        // Row 0 is the place of the header and stays empty here; the import does not need its
        // titles.
        const int row = static_cast<int>(i) + 1;
        sheet.Cell(row, 1)->SetWString(RowName(i));
        // A cell that was not written must give the same message as the empty field of the CSV
        // row.
        if (*kCases[i].regType) sheet.Cell(row, 2)->SetWString(kCases[i].regType);  // the empty one: no cell
        sheet.Cell(row, 3)->SetWString(std::to_string(row));
        sheet.Cell(row, 4)->SetWString("Word");
        sheet.Cell(row, 5)->SetWString("4X(Holding Register)");
        sheet.Cell(row, 6)->SetInteger(row);
    }
    ImportTagSheet(sheet, target);
    ExpectCasesRead("workbook");
}

}  // namespace
}  // namespace velmora::tool
