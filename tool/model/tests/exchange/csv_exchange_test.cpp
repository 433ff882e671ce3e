// Tag lists written to CSV files and read back.
#include "exchange/csv_exchange.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/language_table.h"
#include "common/outside_text.h"
#include "exchange_fixture.h"
#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

using testing::FakeTagTarget;

// Written out in full, so that a renamed or moved column fails the exact comparisons below. The
// row literals in these tests follow this order: Description is the eighth field, MaskBit, Bit and
// Scale come next, and the four scaling limits follow them.
constexpr const char* kTagHeader =
    "id,Name,RegType,RegAddress,DataType,ModbusType,ModbusAddress,Description,MaskBit,Bit,Scale,MinRawRange,"
    "MaxRawRange,MinEngRange,MaxEngRange,Save2History,ItemID\r\n";
// Variables have no driver register, so RegType and RegAddress are absent and a station column
// takes their place.
constexpr const char* kVariableHeader =
    "id,Name,ModbusID,DataType,ModbusType,ModbusAddress,Description,MaskBit,Bit,Scale,MinRawRange,MaxRawRange,"
    "MinEngRange,MaxEngRange,Save2History,ItemID\r\n";

class CsvExchangeTest : public testing::ExchangeFixture {
protected:
    // Binary mode keeps line ends and raw code page bytes exactly as given. The temporary stream
    // closes at the end of its statement, so the file is complete when the path is returned. Each
    // call overwrites the same file.
    std::filesystem::path Write(const std::string& text) {
        const auto path = dir / "list.csv";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Binary again, so that comparisons see the carriage returns that were written.
    std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string ExportedTags(FakeTagTarget& device) {
        const auto path = dir / "tags.csv";
        // A fatal assertion cannot be used in a function that returns a value, so a failed export
        // is only recorded here and the text comparison follows.
        EXPECT_TRUE(ExportTagsCsv(path, device.Tags()));
        return Read(path);
    }
    std::string ExportedVariables(FakeTagTarget& device) {
        const auto path = dir / "variables.csv";
        EXPECT_TRUE(ExportVariablesCsv(path, device.Tags()));
        return Read(path);
    }
    // Flow kept to history, and Valve a masked DWord with a description that needs quotes.
    CTagItem& FlowAndValve() {
        // Flow is added first, yet Valve comes first in the list, because coils sort before
        // holding registers. Tests that use both must not take the order of adding for the order
        // of the list.
        CTagItem& flow = AddFlow();
        flow.SaveToHistory = 2;
        CTagItem& valve = AddValve();
        valve.DataType = kTypeDWord;
        valve.Description = "a, \"b\"";
        valve.EnableSubAddr = 1;
        // The top bit is set on purpose: the mask is exported as a signed number, 2147483649 -
        // 4294967296 = -2147483647.
        valve.SubAddress = 0x80000001u;
        valve.Scaling.MinRawRange = 0.1234567;
        valve.Scaling.MaxRawRange = 1e7;
        // Nine significant digits, which a six-digit format would cut to 123457.
        valve.Scaling.MaxEngRange = 123456.789;
        return flow;
    }
};

// Compares the whole file byte by byte. The id column counts the lines from 1 in list order, so
// Valve gets 1. A field is quoted only when it needs it: a, "b" is wrapped in quotes and its inner
// quotes are doubled, while Main flow stays bare.
TEST_F(CsvExchangeTest, TagExportIsTheFixedHeaderAndOneLinePerTagInListOrder) {
    FlowAndValve();
    EXPECT_EQ(ExportedTags(source),
              std::string(kTagHeader) +
                  "1,Valve,0X,12,DWord,0X(Coil Status),3,\"a, \"\"b\"\"\",1,-2147483647,0,0.1234567,1e+07,0,123456.789,0,"
                  "D1.C1.Dev1.Valve\r\n"
                  "2,Flow,4X,40001,Float,4X(Holding Register),40,Main flow,0,0,1,0,10,0,1000,2,D1.C1.Dev1.Flow\r\n");
}

// The type stands in the third field and the station in the fourth, here Word and then 2. The
// import tests below use the same order, so writer and reader must change together. A variable's
// ItemID is its bare name, with no device path in front.
TEST_F(CsvExchangeTest, VariableExportWritesTheTypeBeforeTheStation) {
    CTagItem& level = variables.Add("Level", kModbusHoldingRegisters, 5);
    level.DataType = kTypeWord;
    level.ModbusID = 2;
    level.Description = "Tank";
    level.SaveToHistory = 1;
    EXPECT_EQ(ExportedVariables(variables),
              std::string(kVariableHeader) + "1,Level,Word,2,4X(Holding Register),5,Tank,0,0,0,0,10,0,1000,1,Level\r\n");
}

TEST_F(CsvExchangeTest, ExportedTagsImportBackAsTheSameTags) {
    CTagItem& flow = FlowAndValve();
    flow.Name = "Flow,\"main\"";  // a name that needs quoting
    // A line break inside quotes makes one record span two lines of the file, so a reader that
    // splits at line ends first would break it.
    flow.Description = "two\r\nlines, \"quoted\"";
    // The vector keeps the order of adding, so its last tag is Valve even though Valve is first in
    // the list.
    source.tags.back()->Scaling.MinRawRange = 0.5;
    const std::filesystem::path file = dir / "tags.csv";
    ASSERT_TRUE(ExportTagsCsv(file, source.Tags()));

    ASSERT_EQ(ImportTagsCsv(file, target), CsvImportResult::Imported);
    ASSERT_EQ(target.list.GetCount(), 2u);
    // Both rows arrive in a single call, not one call per row.
    EXPECT_EQ(target.importBatches, 1);
    // The two lists can be compared by index because both sort by register kind and address, which
    // the import must have restored.
    for (std::size_t i = 0; i < 2; ++i) {
        const CTagItem& original = *source.list.GetAt(i);
        const CTagItem& imported = *target.list.GetAt(i);
        // The same line but for the device name in the last column.
        std::string expected = original.WriteCsvRow(1);
        // The search runs from the end, so it hits the device name in the ItemID column even if
        // the same text stood in an earlier field.
        expected.replace(expected.rfind("Dev1"), 4, "Dev2");
        EXPECT_EQ(imported.WriteCsvRow(1), expected);
        // Exact equality on doubles is intended: the exported text must carry enough digits to
        // give the same value back.
        EXPECT_EQ(imported.Scaling.MinRawRange, original.Scaling.MinRawRange);
        EXPECT_EQ(imported.Scaling.MaxEngRange, original.Scaling.MaxEngRange);
        EXPECT_EQ(imported.GetOwner(), &target.owner);
    }
    const CTagItem& importedFlow = *target.list.GetAt(1);
    EXPECT_EQ(importedFlow.Name, "Flow,\"main\"");
    // The file has no column for RegisterID, Writable or Digital. They are worked out on import
    // from the driver's register kind, found by the name in RegType.
    EXPECT_EQ(importedFlow.RegisterID, 4) << "from the driver's register kind 4X";
    EXPECT_EQ(importedFlow.Writable, 1);
    EXPECT_EQ(importedFlow.Digital, 0);
    EXPECT_EQ(target.list.GetAt(0)->Digital, 1) << "0X is a bit register";
    // Imported tags must also claim their addresses in the unit of the receiving device, or
    // lookups by Modbus address would miss them.
    EXPECT_EQ(registry.GetTag(target.owner.GetUnit(), kModbusHoldingRegisters, 40), &importedFlow);
    EXPECT_EQ(registry.GetTag(target.owner.GetUnit(), kModbusCoils, 3), target.list.GetAt(0));
}

// The four cases use the same address 4 and differ by register kind and station. Coil and InReg
// even share station 2, so the registry has to keep the kinds apart.
TEST_F(CsvExchangeTest, ExportedVariablesImportBackInTheirStations) {
    const struct {
        const char* name;
        int modbusType;
        int station;
        int digital;
        int writable;
    } cases[] = {
        {"Coil", kModbusCoils, 2, 1, 1},
        {"Input", kModbusInputs, 3, 1, 0},
        {"InReg", kModbusInputRegisters, 2, 0, 0},
        {"Holding", kModbusHoldingRegisters, 7, 0, 1},
    };
    for (const auto& c : cases) {
        // An ordinary device serves as the source; the export needs only the tags and their
        // ModbusID, so the variables target starts empty for the import.
        CTagItem& variable = source.Add(c.name, c.modbusType, 4);
        variable.ModbusID = c.station;
        variable.DataType = kTypeShort;
    }
    const std::filesystem::path file = dir / "variables.csv";
    ASSERT_TRUE(ExportVariablesCsv(file, source.Tags()));

    ASSERT_EQ(ImportVariablesCsv(file, variables), CsvImportResult::Imported);
    ASSERT_EQ(variables.list.GetCount(), std::size(cases));
    for (const auto& c : cases) {
        const CTagItem* variable = variables.FindByName(c.name);
        ASSERT_NE(variable, nullptr) << c.name;
        EXPECT_EQ(variable->ModbusID, c.station) << c.name;
        EXPECT_EQ(variable->ModbusType, c.modbusType) << c.name;
        EXPECT_EQ(variable->DataType, kTypeShort) << c.name;
        // Digital and Writable have no column and follow from the Modbus type: coils and inputs
        // are bits, and of the four kinds only coils and holding registers can be written.
        EXPECT_EQ(variable->Digital, c.digital) << c.name;
        EXPECT_EQ(variable->Writable, c.writable) << c.name;
        // A variable is registered under the unit of its own station, not under one unit shared by
        // the whole list.
        EXPECT_EQ(registry.GetTag(registry.UnitOfStation(c.station), c.modbusType, 4), variable) << c.name;
    }
}

// The header must match in its column names, but letter case and the kind of line end do not
// matter. A mismatch rejects the file before a single tag is made, which the list count of 0
// confirms.
TEST_F(CsvExchangeTest, OnlyTheFormsHeaderLineStartsAnImport) {
    const std::string line = "1,Flow,4X,40001,Word,4X(Holding Register),9,,0,0,0,0,10,0,1000,0,x\r\n";
    std::string lowerCase = kTagHeader;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : lowerCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const struct {
        const char* what;
        std::string text;
        CsvImportResult result;
    } cases[] = {
        {"exact header", kTagHeader + line, CsvImportResult::Imported},
        {"header in other letter case", lowerCase + line, CsvImportResult::Imported},
        {"header with a line feed only", std::string(kTagHeader).erase(std::strlen(kTagHeader) - 2, 1) + line,
         CsvImportResult::Imported},
        {"extra column name", std::string(kTagHeader).insert(std::strlen(kTagHeader) - 2, ",Extra") + line,
         CsvImportResult::HeaderMismatch},
        {"the variables' header", kVariableHeader + line, CsvImportResult::HeaderMismatch},
        {"empty file", "", CsvImportResult::HeaderMismatch},
    };
    for (const auto& c : cases) {
        // A new target for each case keeps the tags of one case out of the count of the next.
        FakeTagTarget fresh(registry, "D1.C1.Dev3.", 3);
        fresh.owner.registers = target.owner.registers;  // a device of the same driver
        EXPECT_EQ(ImportTagsCsv(Write(c.text), fresh), c.result) << c.what;
        EXPECT_EQ(fresh.list.GetCount(), c.result == CsvImportResult::Imported ? 1u : 0u) << c.what;
    }
    // A file that cannot be opened is told apart from an empty one, which counts as a header
    // mismatch.
    EXPECT_EQ(ImportTagsCsv(dir / "missing.csv", target), CsvImportResult::Unreadable);
}

// Six rows are counted: the dotted name, the empty name, the blank line, Short, Quoted and Last.
// The first three are skipped, which leaves three tags. The quoted line break does not start a new
// row, and only the dotted name gets a message of its own.
TEST_F(CsvExchangeTest, LinesAreReadWholeUpToTheLastOne) {
    const std::string text = std::string(kTagHeader) +
                             "1,Dotted.Name,4X,1,Word,4X(Holding Register),1,,0,0,0,0,10,0,1000,0,x\r\n"
                             "2,,4X,2,Word,4X(Holding Register),2,,0,0,0,0,10,0,1000,0,x\r\n"
                             "\r\n"
                             "3,Short,4X,3\r\n"
                             "4,Quoted,4X,4,Word,4X(Holding Register),4,\"x,\r\ny \"\"z\"\"\",0,0,0,0,10,0,1000,0,x\r\n"
                             "5,Last,4X,5,Word,4X(Holding Register),5,no line end,0,0,0,0,10,0,1000,0,x";
    ASSERT_EQ(ImportTagsCsv(Write(text), target), CsvImportResult::Imported);
    EXPECT_EQ(events.Texts(),
              (std::vector<std::string>{"Name does not accept Dots!", "Import: 6 rows read, 3 skipped."}));
    ASSERT_EQ(target.list.GetCount(), 3u) << "the dotted and the empty names are skipped";
    const CTagItem* shortLine = target.FindByName("Short");
    ASSERT_NE(shortLine, nullptr);
    // Short ends after its fourth field, so the address is the last value it has. The fields after
    // it take the empty value, 0 for a number, and not the defaults of a new tag; MaxEngRange is 0
    // here and not 1000.
    EXPECT_EQ(shortLine->Address, "3");
    EXPECT_EQ(shortLine->DataType, kTypeNone) << "a missing field reads as empty";
    EXPECT_EQ(shortLine->ModbusAddr, 0);
    EXPECT_EQ(shortLine->Scaling.MaxEngRange, 0.0);
    EXPECT_EQ(target.FindByName("Quoted")->Description, "x,\r\ny \"z\"");
    const CTagItem* last = target.FindByName("Last");
    ASSERT_NE(last, nullptr) << "the last line has no line feed";
    EXPECT_EQ(last->Description, "no line end");
    EXPECT_EQ(last->ModbusAddr, 5);
}

// Rows are matched to tags by name without regard to case, both against tags already in the list
// and against those made by earlier rows of the same file. The later row wins and its spelling
// replaces the old one.
TEST_F(CsvExchangeTest, ARowUpdatesTheTagOfItsNameInPlace) {
    // The reference is used again after the import, which holds only because the tag is changed in
    // place and not replaced.
    CTagItem& existing = target.Add("Flow", kModbusHoldingRegisters, 10);
    const std::string text = std::string(kTagHeader) +
                             "1,FLOW,4X,7,Word,4X(Holding Register),20,first,0,0,0,0,10,0,1000,0,x\r\n"
                             "2,Fresh,4X,8,Word,4X(Holding Register),30,first,0,0,0,0,10,0,1000,0,x\r\n"
                             "3,fresh,4X,9,Word,4X(Holding Register),31,second,0,0,0,0,10,0,1000,0,x\r\n";
    ASSERT_EQ(ImportTagsCsv(Write(text), target), CsvImportResult::Imported);
    const UnitId unit = target.owner.GetUnit();
    EXPECT_EQ(existing.Name, "FLOW");
    EXPECT_EQ(existing.ModbusAddr, 20);
    // A moved tag must give up its old entry, or address 10 would still lead to a tag that now
    // lives at 20.
    EXPECT_EQ(registry.GetTag(unit, kModbusHoldingRegisters, 10), nullptr) << "the old address is released";
    EXPECT_EQ(registry.GetTag(unit, kModbusHoldingRegisters, 20), &existing);

    ASSERT_EQ(target.list.GetCount(), 2u) << "the repeated name updates the tag its first row made";
    const CTagItem* fresh = target.FindByName("fresh");
    EXPECT_EQ(fresh->Description, "second");
    EXPECT_EQ(fresh->Address, "9");
    // Row 2 put the tag at 30 and row 3 moved it to 31, so the release has to work within one
    // import as well.
    EXPECT_EQ(registry.GetTag(unit, kModbusHoldingRegisters, 30), nullptr);
    EXPECT_EQ(registry.GetTag(unit, kModbusHoldingRegisters, 31), fresh);
}

// A rule broken by the mask or the scaling corrects the tag and still imports it: four rows are
// read and none is skipped. The messages carry the full item name with the path of the receiving
// device.
TEST_F(CsvExchangeTest, ImportedTagsFollowTheMaskAndScalingRules) {
    const std::string text = std::string(kTagHeader) +
                             "1,Wide,4X,1,Word,4X(Holding Register),1,,1,70000,0,0,10,0,1000,0,x\r\n"
                             "2,Bit,0X,2,Boolean,0X(Coil Status),2,,1,4,1,0,10,0,1000,0,x\r\n"
                             "3,Mask,4X,3,DWord,4X(Holding Register),3,,1,-1,0,0,10,0,1000,0,x\r\n"
                             "4,Odd,0X,4,None,0X,4,,0,5,0,0,10,0,1000,0,x\r\n";
    ASSERT_EQ(ImportTagsCsv(Write(text), target), CsvImportResult::Imported);
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"'D1.C1.Dev2.Wide' Maskbit overflow!",
                                                         "'D1.C1.Dev2.Bit' Scale Error!",
                                                         "Import: 4 rows read, 0 skipped."}));
    // 70000 does not fit the 16 bits of a Word, so the mask is cut to 65535.
    EXPECT_EQ(target.FindByName("Wide")->SubAddress, 0xFFFFu);
    const CTagItem* bit = target.FindByName("Bit");
    // A Boolean can have neither mask nor scaling, so both switches are turned off although the
    // row sets them; only the scaling is reported.
    EXPECT_EQ(bit->EnableSubAddr, 0);
    EXPECT_EQ(bit->EnableScaling, 0);
    // -1 is read as the bit pattern of all ones, the reverse of the signed form the export writes.
    EXPECT_EQ(target.FindByName("Mask")->SubAddress, 0xFFFFFFFFu);
    const CTagItem* odd = target.FindByName("Odd");
    EXPECT_EQ(odd->DataType, kTypeNone);
    // The short form 0X is accepted as well as the full 0X(Coil Status).
    EXPECT_EQ(odd->ModbusType, kModbusCoils);
    EXPECT_EQ(odd->RegisterID, 0) << "the coils' kind";
    EXPECT_EQ(odd->SubAddress, 0u) << "no mask without MaskBit";
}

// What a spreadsheet program writes: the code page of its PC's language, or
// UTF-8 with or without a byte-order mark.
TEST_F(CsvExchangeTest, AFileThatIsNotUtf8IsReadInTheLanguagesCodePageAndAByteOrderMarkIsSkipped) {
    constexpr uint16_t kChinese = 2052;
    // In Windows-1252 the byte 80 is the euro sign and 93 and 94 are curly quotes. None of them
    // can stand alone in UTF-8, which is how the file shows that it is not UTF-8.
    const std::string line = ",4X,1,Word,4X(Holding Register),1,\x80 5 \x93hot\x94,0,0,0,0,10,0,1000,0,x\r\n";
    const std::string gbkLine = ",4X,1,Word,4X(Holding Register),1,\xCE\xC2\xB6\xC8 OK,0,0,0,0,10,0,1000,0,x\r\n";
    const std::string utf8Line = ",4X,1,Word,4X(Holding Register),1,\u20AC 5,0,0,0,0,10,0,1000,0,x\r\n";
    // The last case matters most: text that is valid UTF-8 is read as UTF-8 even when the language
    // has another code page. In the third case the header still matches, so the mark has to be
    // removed before the header is compared.
    const struct {
        const char* what;
        uint16_t language;
        std::string text;
        const char* name;
        const char* description;
    } cases[] = {
        {"Windows-1252 under English", kLangEnglish, kTagHeader + std::string("1,K\xFChler") + line, "K\u00FChler",
         "\u20AC 5 \u201Chot\u201D"},
        {"GBK under Chinese", kChinese, kTagHeader + std::string("1,\xC1\xF7\xC1\xBF\xBC\xC6") + gbkLine,
         "\u6D41\u91CF\u8BA1", "\u6E29\u5EA6 OK"},
        {"UTF-8 with its mark under English", kLangEnglish,
         "\xEF\xBB\xBF" + std::string(kTagHeader) + "1,K\u00FChler" + utf8Line, "K\u00FChler", "\u20AC 5"},
        {"UTF-8 without a mark under Chinese", kChinese, kTagHeader + std::string("1,\u6D41\u91CF\u8BA1") + utf8Line,
         "\u6D41\u91CF\u8BA1", "\u20AC 5"},
    };
    for (const auto& c : cases) {
        // Must be set before the import, which takes the code page from this setting.
        SetOutsideTextLanguage(c.language);
        FakeTagTarget fresh(registry, "D1.C1.Dev3.", 3);
        fresh.owner.registers = target.owner.registers;  // a device of the same driver
        ASSERT_EQ(ImportTagsCsv(Write(c.text), fresh), CsvImportResult::Imported) << c.what;
        ASSERT_EQ(fresh.list.GetCount(), 1u) << c.what;
        EXPECT_EQ(fresh.list.GetAt(0)->Name, c.name) << c.what;
        EXPECT_EQ(fresh.list.GetAt(0)->Description, c.description) << c.what;
    }
    // The setting does not belong to the fixture, so English is put back for the tests that
    // follow.
    SetOutsideTextLanguage(kLangEnglish);
}

TEST_F(CsvExchangeTest, ARowWithAnUnusableRegisterAddressIsSkipped) {
    std::string text = kTagHeader;
    // An empty text, a negative number, a word, and a number too large even for 64 bits are
    // refused; only 40001 can be used.
    const char* addresses[] = {"", "-5", "abc", "7000000000000000000000", "40001"};
    int row = 0;
    for (const char* address : addresses) {
        ++row;
        // The row number also serves as name suffix and Modbus address, so the rows cannot clash
        // with each other and only RegAddress decides.
        text += std::to_string(row) + ",T" + std::to_string(row) + ",4X," + address +
                ",Word,4X(Holding Register)," + std::to_string(row) + ",,0,0,0,0,10,0,1000,0,x\r\n";
    }
    // Bad rows do not make the import fail; the result is still Imported and the summary line
    // tells how many were dropped.
    ASSERT_EQ(ImportTagsCsv(Write(text), target), CsvImportResult::Imported);
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"Row 1: 'RegAddress' cannot use the value ''!",
                                                         "Row 2: 'RegAddress' cannot use the value '-5'!",
                                                         "Row 3: 'RegAddress' cannot use the value 'abc'!",
                                                         "Row 4: 'RegAddress' cannot use the value '7000000000000000000000'!",
                                                         "Import: 5 rows read, 4 skipped."}));
    ASSERT_EQ(target.list.GetCount(), 1u);
    EXPECT_EQ(target.list.GetAt(0)->Name, "T5");
}

TEST_F(CsvExchangeTest, ARowWithAControlCharacterIsSkippedNamingItsField) {
    // The third row holds U+FFFF, which is valid UTF-8 but not a character XML 1.0 allows, so it
    // is refused like the control characters. The tab in the fourth row is allowed.
    const std::string text = std::string(kVariableHeader) +
                             "1,Bell\a,Word,1,4X(Holding Register),1,,0,0,0,0,10,0,1000,0,x\r\n"
                             "2,Level,Word,1,4X(Holding Register),2,tank\x01,0,0,0,0,10,0,1000,0,x\r\n"
                             "3,Flow,Word,1,4X(Holding Register),3,\xEF\xBF\xBF,0,0,0,0,10,0,1000,0,x\r\n"
                             "4,Fine,Word,1,4X(Holding Register),4,tab\tok,0,0,0,0,10,0,1000,0,x\r\n";
    ASSERT_EQ(ImportVariablesCsv(Write(text), variables), CsvImportResult::Imported);
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"Row 1: 'Name' does not accept control characters!",
                                                         "Row 2: 'Description' does not accept control characters!",
                                                         "Row 3: 'Description' does not accept control characters!",
                                                         "Import: 4 rows read, 3 skipped."}));
    ASSERT_EQ(variables.list.GetCount(), 1u);
    EXPECT_EQ(variables.list.GetAt(0)->Description, "tab\tok") << "tab, line feed and carriage return are text";
}

}  // namespace
}  // namespace velmora::tool
