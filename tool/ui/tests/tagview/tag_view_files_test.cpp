/*
 * Writes a device's tags to a file and reads them back, in each supported form, comparing plain
 * copies of the tag fields taken before and after. The file is imported twice, first over the tags
 * it came from and then into an empty device, so both updating and creating are covered. A second
 * test runs the file operations that must fail and checks the message of each one.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tag_view_fixture.h"

namespace velmora::tool::testing {
namespace {

// Holds values, not pointers, so a snapshot stays as it was when an import changes the tags. A
// field missing here is not compared by the round trip.
struct TagFields {
    std::string name, registerName, address, description;
    int dataType, modbusType, modbusAddr;
    bool operator==(const TagFields&) const = default;
};

std::vector<TagFields> Fields(const CGroupNode& node) {
    std::vector<TagFields> fields;
    for (const CTagItem* tag : node.Tags()) {
        fields.push_back({tag->Name, tag->RegisterName, tag->Address, tag->Description, tag->DataType, tag->ModbusType,
                          tag->ModbusAddr});
    }
    // Sorting by name makes the comparison independent of the order in which an import adds or
    // visits tags.
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return fields;
}

class TagViewFilesTest : public TagViewTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The three tags differ in register kind, data type and Modbus type, and Count has no
    // description, so an empty cell also goes through the file.
    void AddSample() {
        AddTag(*device, "Valve", 0, "12", kTypeBoolean, kModbusCoils, 3).Description = "Inlet valve";
        AddTag(*device, "Flow", 3, "40001", kTypeFloat, kModbusHoldingRegisters, 40).Description = "Main flow";
        AddTag(*device, "Count", 2, "30001", kTypeDWord, kModbusInputRegisters, 12);
    }
};

TEST_P(TagViewFilesTest, ExportedTagsImportBackToTheSameTags) {
    AddSample();
    doc->SelectNode(device);
    const std::vector<TagFields> original = Fields(*device);
    const std::filesystem::path file = dir / (std::string("tags.") + GetParam());
    ASSERT_TRUE(view->ExportTo(file));

    // Back into the same device: the rows update the tags of their names.
    for (CTagItem* tag : device->Tags()) tag->Description = "changed";
    // The descriptions were overwritten after the export, so equality shows that the values came
    // from the file. The row count shows that no duplicates were added.
    ASSERT_TRUE(view->ImportFrom(file));
    EXPECT_EQ(Fields(*device), original);
    EXPECT_EQ(view->ShownCount(), original.size());

    // Into an empty device: the same tags again.
    doc->SelectNode(other);
    ASSERT_TRUE(view->ImportFrom(file));
    std::vector<TagFields> copied = Fields(*other);
    EXPECT_EQ(copied, original);
    EXPECT_EQ(view->ShownCount(), original.size());
}

// "XLS" checks that the extension is recognised whatever its case.
INSTANTIATE_TEST_SUITE_P(Forms, TagViewFilesTest, ::testing::Values("csv", "xls", "XLS"));

TEST_F(TagViewTest, FilesOfUnknownKindOrThatCannotBeUsedAreReported) {
    AddWord(*device, "A", "1", 1);
    doc->SelectNode(device);
    const std::filesystem::path unknown = dir / "tags.txt";
    const std::filesystem::path missing = dir / "missing.csv";
    const std::filesystem::path noFolder = dir / "no" / "tags.xls";
    // This file exists and can be read, but its columns are not those of a tag export, so the
    // import has to fail on the header.
    const std::filesystem::path wrongHeader = dir.Write("other.csv", "id,Something,Else\r\n1,A\r\n");
    struct Case {
        std::function<bool()> run;
        std::string message;
    };
    const Case cases[] = {
        {[&] { return view->ExportTo(unknown); },
         "'" + unknown.string() + "' is neither an Excel (.xls) nor a CSV (.csv) file; nothing was done."},
        {[&] { return view->ImportFrom(unknown); },
         "'" + unknown.string() + "' is neither an Excel (.xls) nor a CSV (.csv) file; nothing was done."},
        {[&] { return view->ExportTo(noFolder); }, "Failed to export '" + noFolder.string() + "' file!"},
        {[&] { return view->ImportFrom(missing); }, "Failed to import '" + missing.string() + "' file!"},
        {[&] { return view->ImportFrom(wrongHeader); }, "Failed to import '" + wrongHeader.string() + "' file!"},
    };
    // Each run must return false and show exactly one message, compared in full with the path
    // included.
    for (const Case& test : cases) {
        std::string message;
        wxTEST_DIALOG(EXPECT_FALSE(test.run()), ExpectMessage(message, wxID_OK));
        EXPECT_EQ(message, test.message);
    }
    // A refused export must not leave an empty file behind, and the failed imports must not have
    // added or removed tags.
    EXPECT_FALSE(std::filesystem::exists(unknown));
    EXPECT_EQ(ShownNames(), std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace velmora::tool::testing
