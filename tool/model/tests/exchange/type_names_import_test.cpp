// Data types and register types in imported rows: every name the tool shows
// or writes is read, any other text skips its row with a message.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "exchange/csv_exchange.h"
#include "exchange/sheet_exchange.h"
#include "exchange_fixture.h"
#include "tag/tag_item.h"
#include "workbook/workbook.h"

namespace velmora::tool {
namespace {

using testing::FakeTagTarget;

// A case sets either read or refusal, and leaves the other empty. ExpectCasesRead decides by read
// alone whether the row must have become a tag.
struct TypeCase {
    const char* dataType;
    const char* modbusType;
    std::optional<std::pair<int, int>> read;  // data type and register type; none: the row is skipped
    const char* refusal;                      // the message of a skipped row, after its row number
};

// The position in the table is the row number less one, so rows 9, 10, 12 and 14 are the refused
// ones. Case does not matter and the register code may stand alone, but a bracketed name behind
// the code has to be a known one. An empty data type reads as none and an empty register type as
// coils, while a type given as a number, or with a trailing space, is refused.
const TypeCase kCases[] = {
    {"Word", "4X(Holding Register)", std::pair{kTypeWord, kModbusHoldingRegisters}, nullptr},
    {"dword", "3x(input register)", std::pair{kTypeDWord, kModbusInputRegisters}, nullptr},
    {"双字", "4X(保持寄存器)", std::pair{kTypeDWord, kModbusHoldingRegisters}, nullptr},
    {"布尔", "0X(线圈状态)", std::pair{kTypeBoolean, kModbusCoils}, nullptr},
    {"时间", "1X(离散输入状态)", std::pair{kTypeTime, kModbusInputs}, nullptr},
    {"单精度浮点", "3X(输入寄存器)", std::pair{kTypeFloat, kModbusInputRegisters}, nullptr},
    {"None", "1X", std::pair{kTypeNone, kModbusInputs}, nullptr},
    {"无", "4x", std::pair{kTypeNone, kModbusHoldingRegisters}, nullptr},
    {"Short", "4X(Bogus)", std::nullopt, "'ModbusType' cannot use the value '4X(Bogus)'!"},
    {"Word", "5X", std::nullopt, "'ModbusType' cannot use the value '5X'!"},
    {"Word", "", std::pair{kTypeWord, kModbusCoils}, nullptr},
    {"2", "4X", std::nullopt, "'DataType' cannot use the value '2'!"},
    {"", "4X", std::pair{kTypeNone, kModbusHoldingRegisters}, nullptr},
    {"字 ", "4X", std::nullopt, "'DataType' cannot use the value '字 '!"},
};

// Counts from 1 like the messages do: index 8 is tag T9 and is reported as "Row 9".
std::string RowName(std::size_t index) { return "T" + std::to_string(index + 1); }

class TypeNamesImportTest : public testing::ExchangeFixture {
protected:
    // Binary mode keeps the \r\n line ends as given. The stream is a temporary that closes at the
    // end of its statement, so the file is complete before the path is returned.
    std::filesystem::path WriteFile(const std::string& name, const std::string& text) {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Row i + 1 of the import held case i.
    void ExpectCasesRead(const char* form, const FakeTagTarget& into) {
        // The check runs for several layouts, so a failure also has to say which one it came from.
        SCOPED_TRACE(form);
        std::vector<std::string> expected;
        int skipped = 0;
        for (std::size_t i = 0; i < std::size(kCases); ++i) {
            const TypeCase& c = kCases[i];
            const CTagItem* tag = into.FindByName(RowName(i));
            // A refused row must leave no tag behind, not even one with a default type, and adds
            // exactly one message in row order.
            if (!c.read) {
                EXPECT_EQ(tag, nullptr) << RowName(i);
                expected.push_back("Row " + std::to_string(i + 1) + ": " + c.refusal);
                ++skipped;
                continue;
            }
            // A failed assertion here leaves only this helper; the calling test carries on with
            // its next import.
            ASSERT_NE(tag, nullptr) << RowName(i);
            EXPECT_EQ(tag->DataType, c.read->first) << c.dataType;
            EXPECT_EQ(tag->ModbusType, c.read->second) << c.modbusType;
        }
        // The first number includes the skipped rows: 14 rows read, 4 skipped.
        expected.push_back("Import: " + std::to_string(std::size(kCases)) + " rows read, " + std::to_string(skipped) +
                           " skipped.");
        // The whole list is compared, so an extra message, such as one about a changed value,
        // fails too. Each import has to be checked before the next one starts, because the
        // expected lines are those of a single import.
        EXPECT_EQ(events.Texts(), expected);
    }
};

TEST_F(TypeNamesImportTest, CsvFilesReadTheNamesOfEitherLanguageAndTheCodeAloneAndSkipOtherNames) {
    std::string tagLines = std::string(kTagCsvHeader) + "\r\n";
    std::string variableLines = std::string(kVariableCsvHeader) + "\r\n";
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const TypeCase& c = kCases[i];
        const std::string number = std::to_string(i + 1);
        // The row number is used again behind the register type, so no two rows ask for the same
        // Modbus address.
        const std::string tail = "," + number + ",,0,0,0,0,10,0,1000,0,x\r\n";
        // The first line becomes 1,T1,4X,40001,Word,4X(Holding Register),1 and so on. The names go
        // in without quotes because none of them holds a comma or a quote. All rows share the
        // device address 40001, which the import takes without a message.
        tagLines += number + "," + RowName(i) + ",4X,40001," + c.dataType + "," + c.modbusType + tail;
        // Here the data type comes straight after the name, followed by the station 1 and the
        // register type.
        variableLines += number + "," + RowName(i) + "," + c.dataType + ",1," + c.modbusType + tail;
    }
    // Skipped rows do not make the import as a whole fail; the result is still Imported.
    ASSERT_EQ(ImportTagsCsv(WriteFile("tags.csv", tagLines), target), CsvImportResult::Imported);
    ExpectCasesRead("tag CSV", target);
    ASSERT_EQ(ImportVariablesCsv(WriteFile("variables.csv", variableLines), variables), CsvImportResult::Imported);
    ExpectCasesRead("variable CSV", variables);
}

TEST_F(TypeNamesImportTest, WorkbooksReadTheNamesOfEitherLanguageAndTheCodeAloneAndSkipOtherNames) {
    CWorkbook tagBook;
    CWorkbook variableBook;
    // Asserted because the sheets are dereferenced right after. The references point into the two
    // workbooks, which therefore have to stay alive for the whole test.
    ASSERT_TRUE(tagBook.New(1));
    ASSERT_TRUE(variableBook.New(1));
    CWorksheet& tagSheet = *tagBook.GetWorksheet(0);
    CWorksheet& variableSheet = *variableBook.GetWorksheet(0);
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const TypeCase& c = kCases[i];
        // Starting at 1 makes the cell row equal to the row number in the messages. Row 0 and
        // column 0 stay unset, so the import has to manage without a header text or a running
        // number.
        const int row = static_cast<int>(i) + 1;
        tagSheet.Cell(row, 1)->SetWString(RowName(i));
        tagSheet.Cell(row, 2)->SetWString("4X");
        tagSheet.Cell(row, 3)->SetWString("40001");
        tagSheet.Cell(row, 4)->SetWString(c.dataType);
        tagSheet.Cell(row, 5)->SetWString(c.modbusType);
        tagSheet.Cell(row, 6)->SetInteger(row);
        // The columns differ from the tag layout: data type in 2 instead of 4, register type in 4
        // instead of 5, and the station in between.
        variableSheet.Cell(row, 1)->SetWString(RowName(i));
        variableSheet.Cell(row, 2)->SetWString(c.dataType);
        variableSheet.Cell(row, 3)->SetInteger(1);
        variableSheet.Cell(row, 4)->SetWString(c.modbusType);
        variableSheet.Cell(row, 5)->SetInteger(row);
    }
    ImportTagSheet(tagSheet, target);
    ExpectCasesRead("tag view layout", target);
    ImportVariableSheet(variableSheet, variables);
    ExpectCasesRead("internal-variable layout", variables);
}

// The station of a variables CSV line is no data type, although the header
// names its column so.
TEST_F(TypeNamesImportTest, TheVariablesCsvStationColumnIsNotReadAsADataType) {
    // The 7 follows the data type Word. Were it taken for a data type, the row would be refused
    // like the "2" in kCases, or the tag would not end up as a Word.
    const std::string text = std::string(kVariableCsvHeader) + "\r\n1,Level,Word,7,4X,20,,0,0,0,0,10,0,1000,0,x\r\n";
    ASSERT_EQ(ImportVariablesCsv(WriteFile("variables.csv", text), variables), CsvImportResult::Imported);
    EXPECT_EQ(events.Texts(), std::vector<std::string>{"Import: 1 rows read, 0 skipped."});
    const CTagItem* level = variables.FindByName("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->ModbusID, 7);
    EXPECT_EQ(level->DataType, kTypeWord);
}

}  // namespace
}  // namespace velmora::tool
