/*
 * Checks the catalogue of script functions that is loaded from an XML file. Small files written to
 * a temporary folder fix the order of the records, the lookup by name, the choice of description
 * language and the result of a failed load. The last test loads the real FunctionConfig.xml twice,
 * once without a language and once in Chinese, and compares the two record by record. It relies on
 * the fallback to English that the language test establishes.
 */
#include "script/function_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace velmora::tool {
namespace {

using testing::TempFolder;

TEST(FunctionCatalogue, ReadsFunctionsAndParametersInDocumentOrder) {
    TempFolder folder;
    // The Other, Note and Comment elements are decoys: they sit beside the real entries and must
    // not become functions or parameters. The Other element even has a method attribute, but it
    // lies outside Functions.
    const auto file = folder.Write("FunctionConfig.xml",
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<Config><Other method=\"Ignored\"/><Functions>"
                                   "<Function type=\"Tag\" method=\"WriteToTag\" return=\"None\" description=\"writes\">"
                                   "<Param Name=\"TagName\" type=\"String\" description=\"name\"/><Note/>"
                                   "<Param Name=\"Value\" type=\"String\" description=\"value\"/></Function>"
                                   "<Comment/>"
                                   "<Function type=\"Log\" method=\"alert\"/>"
                                   "<Function type=\"Tag\" method=\"GetTagQuality\" return=\"Number\"/>"
                                   "</Functions></Config>");
    CFunctionCatalogue catalogue;
    ASSERT_TRUE(catalogue.LoadFile(file));

    // The size is asserted before indexing, because the references below would be invalid on a
    // shorter list.
    ASSERT_EQ(catalogue.Functions().size(), 3u);
    const ScriptFunctionRecord& write = catalogue.Functions()[0];
    EXPECT_EQ(write.type, "Tag");
    EXPECT_EQ(write.method, "WriteToTag");
    EXPECT_EQ(write.output, "None");
    EXPECT_EQ(write.description, "writes");
    EXPECT_EQ(write.variableName, "");
    ASSERT_EQ(write.params.size(), 2u);
    EXPECT_EQ(write.params[1].name, "Value");
    EXPECT_EQ(write.params[1].type, "String");
    EXPECT_EQ(write.params[1].description, "value");
    const ScriptFunctionRecord& alert = catalogue.Functions()[1];
    EXPECT_EQ(alert.output, "");  // a missing attribute reads as empty
    EXPECT_TRUE(alert.params.empty());

    // Types are collected in a set, so the two Tag functions give one entry, and Log comes first
    // by sorting although Tag is first in the file.
    EXPECT_EQ(catalogue.Types(), (std::set<std::string>{"Log", "Tag"}));
    // Names are joined by single spaces in document order, not sorted as the types are.
    EXPECT_EQ(catalogue.NameList(), "WriteToTag alert GetTagQuality");
    // The lookup ignores case but returns the record with the spelling from the file. An unknown
    // name gives null, not an empty record.
    ASSERT_NE(catalogue.Find("gettagquality"), nullptr);
    EXPECT_EQ(catalogue.Find("gettagquality")->method, "GetTagQuality");
    EXPECT_EQ(catalogue.Find("Missing"), nullptr);
}

TEST(FunctionCatalogue, ReadsDescriptionsInTheLanguageGivenElseInEnglish) {
    TempFolder folder;
    // A translation is an attribute named description_ plus the language code. Level has none, so
    // the fallback can be seen working for each description separately: under zh_CN the function
    // and Text are Chinese while Level stays English.
    const auto file = folder.Write("FunctionConfig.xml",
                                   "<Config><Functions>"
                                   "<Function type=\"Log\" method=\"alert\" description=\"logs\" "
                                   "description_zh_CN=\"日志\" description_de_DE=\"\">"
                                   "<Param Name=\"Text\" type=\"String\" description=\"text\" "
                                   "description_zh_CN=\"文本\"/>"
                                   "<Param Name=\"Level\" type=\"Number\" description=\"level\"/>"
                                   "</Function></Functions></Config>");
    const struct {
        const char* language;
        const char* function;
        const char* text;
        const char* level;
    } cases[] = {
        {"", "logs", "text", "level"},
        {"zh_CN", "日志", "文本", "level"},
        {"de_DE", "logs", "text", "level"},  // an empty translation stands for none
        {"ja_JP", "logs", "text", "level"},
    };
    // A new catalogue for each language keeps one load from influencing the next.
    for (const auto& c : cases) {
        CFunctionCatalogue catalogue;
        ASSERT_TRUE(catalogue.LoadFile(file, c.language)) << c.language;
        const ScriptFunctionRecord& alert = catalogue.Functions().at(0);
        EXPECT_EQ(alert.description, c.function) << c.language;
        ASSERT_EQ(alert.params.size(), 2u);
        EXPECT_EQ(alert.params[0].description, c.text) << c.language;
        EXPECT_EQ(alert.params[1].description, c.level) << c.language;
        // The language affects descriptions only; the type reads the same in each case.
        EXPECT_EQ(alert.type, "Log") << c.language;
    }
}

TEST(FunctionCatalogue, MissingBrokenOrForeignFilesLeaveItEmpty) {
    TempFolder folder;
    // These are well-formed XML without the Config root, XML that breaks off before its closing
    // tags, and a file of zero bytes.
    const struct {
        const char* name;
        const char* bytes;
    } cases[] = {
        {"no-config.xml", "<Functions><Function method=\"alert\"/></Functions>"},
        {"broken.xml", "<Config><Functions><Function method=\"alert\">"},
        {"empty.xml", ""},
    };
    for (const auto& c : cases) {
        CFunctionCatalogue catalogue;
        EXPECT_FALSE(catalogue.LoadFile(folder.Write(c.name, c.bytes))) << c.name;
        // In broken.xml a Function element can be read before the error, so this also shows that a
        // failed load leaves no partial records behind.
        EXPECT_TRUE(catalogue.Functions().empty()) << c.name;
        EXPECT_EQ(catalogue.NameList(), "") << c.name;
    }
    CFunctionCatalogue catalogue;
    // The path is only composed here and nothing is written to it, so the file does not exist.
    EXPECT_FALSE(catalogue.LoadFile(folder / "absent.xml"));
    EXPECT_TRUE(catalogue.Types().empty());
}

TEST(FunctionCatalogue, TheShippedCatalogueDescribesEveryFunctionInChineseToo) {
    // VELMORA_BIN_DIR is a macro that the build must define as the folder holding the shipped
    // file.
    const auto file = std::filesystem::path(VELMORA_BIN_DIR) / "FunctionConfig.xml";
    CFunctionCatalogue catalogue;
    CFunctionCatalogue chinese;
    ASSERT_TRUE(catalogue.LoadFile(file));
    ASSERT_TRUE(chinese.LoadFile(file, "zh_CN"));
    // Equal counts are asserted first, since the loop uses one index for both catalogues.
    ASSERT_EQ(chinese.Functions().size(), catalogue.Functions().size());
    for (std::size_t i = 0; i < catalogue.Functions().size(); ++i) {
        const ScriptFunctionRecord& english = catalogue.Functions()[i];
        const ScriptFunctionRecord& translated = chinese.Functions()[i];
        // A missing or empty translation falls back to the English text, so equal descriptions
        // reveal an untranslated entry. A translation that is meant to read exactly like the
        // English would fail here too.
        EXPECT_NE(translated.description, english.description) << english.method;
        for (std::size_t p = 0; p < english.params.size(); ++p)
            EXPECT_NE(translated.params[p].description, english.params[p].description) << english.method;
    }
    // Without this, the checks in the loop below would pass on an empty catalogue without testing
    // anything.
    ASSERT_FALSE(catalogue.Functions().empty());
    std::set<std::string> names;
    for (const ScriptFunctionRecord& record : catalogue.Functions()) {
        EXPECT_FALSE(record.type.empty()) << record.method;
        EXPECT_FALSE(record.output.empty()) << record.method;
        EXPECT_FALSE(record.description.empty()) << record.method;
        // The second member of insert's result is false when the name is already in the set, which
        // exposes a method listed twice.
        EXPECT_TRUE(names.insert(record.method).second) << record.method << " twice";
        for (const ScriptFunctionParam& param : record.params) {
            EXPECT_FALSE(param.name.empty() || param.type.empty() || param.description.empty()) << record.method;
        }
    }
}

}  // namespace
}  // namespace velmora::tool
