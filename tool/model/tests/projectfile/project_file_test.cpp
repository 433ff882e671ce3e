/*
 * Checks how a project model is turned into file bytes, saved to disk, and read back. Writing goes
 * from the model through ProjectFileBytes to SaveProjectFile. Reading takes two steps:
 * ParseProjectFile turns a file into a CXmlDocument or gives a reason for refusing it, and
 * LoadProjectXml then fills the model from that document. Files are made in temporary folders,
 * apart from the fixture that the byte comparison reads.
 */
#include "projectfile/project_file.h"

#include <gtest/gtest.h>

#include <string>

#include "common/profile_store.h"
#include "common/xml_document.h"
#include "nodes/project_model.h"
#include "tag/tag_item.h"
#include "support/temp_folder.h"
#include "temp_config_home.h"

namespace velmora::tool {
namespace {

using testing::TempFolder;

const std::filesystem::path kFixtures = PROJECT_FIXTURES;

TEST(ProjectFile, NewProjectIsWrittenByteForByte) {
    // The temporary profile has to exist before the write below, which would otherwise go to the
    // user's own profile.
    velmora::testing::TempConfigHome profile;
    WriteRegString(kToolCompany, kToolApplication, "Adapter", "IP", "10.1.2.3");
    CProjectModel model;
    model.Settings.GatewayIP = ProfileGatewayIP();
    EXPECT_EQ(ProjectFileBytes(model), TempFolder::ReadFile(kFixtures / "new_project.zvp"));
}

TEST(ProjectFile, SavingReplacesTheFileWholeOrNotAtAll) {
    TempFolder folder;
    CProjectModel model;
    std::string error;
    const auto path = folder.Write("p.zvp", "old project");
    ASSERT_TRUE(SaveProjectFile(model, path, error));
    EXPECT_EQ(folder.Read("p.zvp"), ProjectFileBytes(model));

    // A target that cannot be replaced keeps what it was, and no temporary file stays behind.
    std::filesystem::create_directory(folder / "taken.zvp");
    // A directory holds the target name here, so putting a file in its place must fail.
    EXPECT_FALSE(SaveProjectFile(model, folder / "taken.zvp", error));
    EXPECT_NE(error.find("taken.zvp"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.zvp"));
    EXPECT_FALSE(SaveProjectFile(model, folder / "missing" / "p.zvp", error));
    int entries = 0;
    // The two entries are p.zvp and the directory taken.zvp; a temporary file left by either
    // failed save would make three.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) ++entries;
    EXPECT_EQ(entries, 2);
}

TEST(ProjectFile, FilesThatAreNotWellFormedAreRefusedWithAReason) {
    TempFolder folder;
    // In order: crossed tags, two roots, text without markup, an empty file, a byte order mark
    // with nothing after it, and a document type that declares an entity.
    for (const char* bytes : {"<KVZ Version=\"1\"><Vars></KVZ>", "<KVZ/><KVZ/>", "plain text", "", "\xEF\xBB\xBF",
                              "<!DOCTYPE KVZ [<!ENTITY e \"x\">]><KVZ/>"}) {
        CXmlDocument doc;
        std::string error;
        EXPECT_FALSE(ParseProjectFile(folder.Write("bad.zvp", bytes), doc, error)) << bytes;
        EXPECT_FALSE(error.empty()) << bytes;
    }
    CXmlDocument doc;
    std::string error;
    EXPECT_FALSE(ParseProjectFile(folder / "absent.zvp", doc, error));
    EXPECT_FALSE(error.empty());
}

TEST(ProjectFile, EncodingsAndTheMarkReadTheSame) {
    TempFolder folder;
    const std::string body = "<KVZ Version=\"1\" GatewayIP=\"1.2.3.4\" Port=\"600\"><Vars>"
                             "<Tag ItemID=\"Wärme\" DataType=\"2\" ModbusType=\"3\" ModbusAddr=\"3\"/></Vars></KVZ>";
    std::u16string wide = u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
                          u"<KVZ Version=\"1\" GatewayIP=\"1.2.3.4\" Port=\"600\"><Vars>"
                          u"<Tag ItemID=\"W\u00e4rme\" DataType=\"2\" ModbusType=\"3\" ModbusAddr=\"3\"/></Vars></KVZ>";
    // Each char16_t gives two bytes in the machine's own byte order, and the mark at the front
    // tells the reader which order that is.
    const std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    for (const std::string& bytes : {body, "\xEF\xBB\xBF" + body, utf16}) {
        CXmlDocument doc;
        std::string error;
        ASSERT_TRUE(ParseProjectFile(folder.Write("p.zvp", bytes), doc, error)) << error;
        CProjectModel model;
        LoadProjectXml(model, doc);
        EXPECT_EQ(model.Settings.GatewayIP, "1.2.3.4");
        EXPECT_EQ(model.Servers.Port, 600);
        ASSERT_EQ(model.Variables().Tags().GetCount(), 1u);
        EXPECT_EQ(model.Variables().Tags().GetAt(0)->Name, "Wärme");
    }
}

TEST(ProjectFile, ADocumentWithoutTheRootReadsNothing) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText("<Other><Driver Name=\"D\"/></Other>"));
    CProjectModel model;
    // A port set beforehand shows that the load leaves the model alone, rather than resetting it,
    // when the root is not KVZ.
    model.Servers.Port = 777;
    LoadProjectXml(model, doc);
    EXPECT_TRUE(model.Drivers().IsEmpty());
    EXPECT_EQ(model.Servers.Port, 777);
}

}  // namespace
}  // namespace velmora::tool
