// Every project file shipped in the repository, opened and saved by the
// model, keeps its tags as they were, field for field.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/xml_document.h"
#include "nodes/project_model.h"
#include "projectfile/project_file.h"
#include "support/protocol_folder.h"
#include "temp_config_home.h"

namespace velmora::tool {
namespace {

using Fields = std::map<std::string, std::string>;

const std::filesystem::path kSource = VELMORA_SOURCE_DIR;

// The attributes of the tag forms; the reader ignores any other.
const std::set<std::string> kFormFields = {
    "ItemName", "ItemID",   "RegisterID", "RegisterName", "Address",  "EnableSubAddr", "SubAddress",
    "DataType", "Value",    "ModbusID",   "ModbusType",   "ModbusAddr", "Writable",    "Digital",
    "Description", "SaveToHistory", "EnableScaling"};

// What the reader and writer make rather than keep: full names from the tree,
// register names and flags from the driver's register kinds or the register
// type, a status tag's station, flag and description, a variable's value
// without blanks at its ends; a file before version 1 holds bit numbers where
// masks are written. A shipped example holds them as made.
const std::set<std::string> kMadeFields = {"ItemName", "RegisterName", "Writable", "Digital", "Value"};
const std::set<std::string> kMadeStatusFields = {"ItemName", "Writable", "Digital", "Description", "ModbusID", "Value"};

// Tags that the reading rules skip, by file: a status tag of a device that
// does not exist, five name parts without "$", groups written before the tags.
const std::set<std::string> kHandmadeSkips = {"$.Plant.Line.Nowhere.CommStatus", "Plant/Line/pump/Lost/Gone", "a.b.c.d.e"};
const std::map<std::string, std::set<std::string>> kSkippedByRule = {
    {"runtime/core/tests/project/fixtures/defaults.zvp", {"Net//Dev/G/GT"}},
    {"runtime/core/tests/project/fixtures/full.zvp", {"$.Net1.Channel_1.Missing.CommStatus", "a.b.c.d.e"}},
    {"tool/model/tests/projectfile/fixtures/handmade.zvp", kHandmadeSkips},
    {"fuzz/corpus/tool_project_file/handmade.zvp", kHandmadeSkips},
};

// The project files under the source folder, build folders aside.
std::vector<std::filesystem::path> ShippedProjects() {
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(kSource); it != decltype(it)(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name.starts_with("build") || name.starts_with("."))) {
            it.disable_recursion_pending();
        } else if (it->is_regular_file() && it->path().extension() == ".zvp") {
            files.push_back(it->path());
        }
    }
    return files;
}

// Each tag by the names of the nodes above it and its ItemID: its form's
// attributes (ID aside) and those of its Conversion child.
std::map<std::string, Fields> TagsOf(const pugi::xml_document& doc) {
    std::map<std::string, Fields> tags;
    for (const pugi::xpath_node& found : doc.select_nodes("//Tag")) {
        const pugi::xml_node tag = found.node();
        std::string key = tag.attribute("ItemID").value();
        for (pugi::xml_node up = tag.parent(); up; up = up.parent()) {
            const std::string_view element = up.name();
            if (element == "Driver" || element == "Channel" || element == "Device" || element == "Group")
                key = std::string(up.attribute("Name").value()) + "/" + key;
        }
        Fields fields;
        for (const pugi::xml_attribute& a : tag.attributes())
            if (kFormFields.contains(a.name())) fields[a.name()] = a.value();
        for (const pugi::xml_attribute& a : tag.child("Conversion").attributes())
            fields[std::string("Conversion.") + a.name()] = a.value();
        tags[key] = fields;
    }
    return tags;
}

TEST(ShippedProjects, OpenedAndSavedKeepEveryTagFieldForField) {
    velmora::testing::TempConfigHome profile;
    testing::ProtocolFolder shipped;
    const std::vector<std::filesystem::path> files = ShippedProjects();
    ASSERT_GE(files.size(), 5u);
    for (const std::filesystem::path& file : files) {
        const std::string name = file.lexically_relative(kSource).generic_string();
        SCOPED_TRACE(name);
        const bool example = name.starts_with("examples/");
        CXmlDocument read;
        std::string error;
        ASSERT_TRUE(ParseProjectFile(file, read, error)) << error;
        CProjectModel model;
        LoadProjectXml(model, read);
        const bool bitNumbers = model.Settings.Version < 1;
        const std::string saved = ProjectFileBytes(model);

        pugi::xml_document before, after;
        ASSERT_TRUE(before.load_file(file.c_str()));
        ASSERT_TRUE(after.load_buffer(saved.data(), saved.size()));
        const std::map<std::string, Fields> is = TagsOf(after);
        const auto skipped = kSkippedByRule.find(name);
        for (const auto& [key, fields] : TagsOf(before)) {
            const auto found = is.find(key);
            if (found == is.end()) {
                EXPECT_TRUE(skipped != kSkippedByRule.end() && skipped->second.contains(key)) << key << " is gone";
                continue;
            }
            const bool status = key.starts_with("$.");
            for (const auto& [field, value] : fields) {
                const bool made = (status ? kMadeStatusFields : kMadeFields).contains(field) ||
                                  (bitNumbers && field == "SubAddress");
                // An empty number reads as its default.
                if ((made && !example) || value.empty()) continue;
                const auto now = found->second.find(field);
                EXPECT_TRUE(now != found->second.end() && now->second == value)
                    << key << " " << field << "=\"" << value << "\" became \""
                    << (now == found->second.end() ? "(none)" : now->second) << "\"";
            }
        }
    }
}

}  // namespace
}  // namespace velmora::tool
