#pragma once
// The catalogue of script functions that lies beside the tool
// (FunctionConfig.xml): Config / Functions / Function (type, method, return,
// description) / Param (Name, type, description). A description may be given
// in a language too, as "description_<code>" (description_zh_CN); read in that
// language, such a text stands for the English one. A missing attribute reads
// as empty; other elements are ignored.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {
class CXmlDocument;
}

namespace velmora::tool {

struct ScriptFunctionParam {
    std::string description;
    std::string type;
    std::string name;
};

struct ScriptFunctionRecord {
    std::string variableName;  // always empty
    std::string type;
    std::string method;
    std::string output;
    std::string description;
    std::vector<ScriptFunctionParam> params;
};

class CFunctionCatalogue {
public:
    // Reads the file, its descriptions in the language of the catalog code
    // given (English when empty); a missing or unreadable file, or one without
    // Config, leaves the catalogue empty. False then.
    bool LoadFile(const std::filesystem::path& file, std::string_view language = {});
    // Reads the Config element of a loaded document.
    bool Read(CXmlDocument& doc, std::string_view language = {});

    const std::vector<ScriptFunctionRecord>& Functions() const { return m_functions; }
    // The function types, ascending, each once.
    const std::set<std::string>& Types() const { return m_types; }
    // The function names in catalogue order, separated by single blanks.
    std::string NameList() const;
    // The record named so, compared without regard to ASCII case; null when none.
    const ScriptFunctionRecord* Find(const std::string& method) const;

private:
    std::vector<ScriptFunctionRecord> m_functions;
    std::set<std::string> m_types;
};

// FunctionConfig.xml in the program folder.
std::filesystem::path FunctionCatalogueFile(const std::filesystem::path& programFolder);

}  // namespace velmora::tool
