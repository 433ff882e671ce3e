/*
 * Reads the script function descriptions from XML into a list in file order and a set of their
 * types. LoadFile opens the document and passes it to Read, which walks down from Config to the
 * Function elements and their Param children. Each load replaces the previous content, and the
 * lookups work on the list alone.
 */
#include "script/function_catalogue.h"

#include "common/ascii_case.h"
#include "common/xml_document.h"

namespace velmora::tool {
namespace {

// The description in the language, else the English one.
template <class Get>
std::string Description(Get get, std::string_view language) {
    // With "zh_CN" the attribute "description_zh_CN" is tried first; a missing or empty one falls
    // through to the plain description.
    if (!language.empty()) {
        std::string translated = get("description_" + std::string(language));
        if (!translated.empty()) return translated;
    }
    return get("description");
}

}  // namespace

bool CFunctionCatalogue::LoadFile(const std::filesystem::path& file, std::string_view language) {
    // Cleared here as well as in Read, since Read is not reached when the file fails to load.
    m_functions.clear();
    m_types.clear();
    CXmlDocument doc;
    return doc.LoadFile(file) && Read(doc, language);
}

bool CFunctionCatalogue::Read(CXmlDocument& doc, std::string_view language) {
    m_functions.clear();
    m_types.clear();
    doc.ResetPosition();
    if (!doc.FindElement("Config")) return false;
    doc.IntoElement();
    // A Config without Functions counts as a valid, empty catalogue.
    if (!doc.FindElement("Functions")) return true;
    doc.IntoElement();
    while (doc.FindElement("Function")) {
        ScriptFunctionRecord record;
        record.type = doc.GetAttribute("type");
        record.method = doc.GetAttribute("method");
        record.output = doc.GetAttribute("return");
        record.description = Description([&doc](const std::string& name) { return doc.GetAttribute(name); }, language);
        while (doc.FindChildElement("Param")) {
            record.params.push_back(
                {Description([&doc](const std::string& name) { return doc.GetChildAttribute(name); }, language),
                 doc.GetChildAttribute("type"), doc.GetChildAttribute("Name")});
        }
        // The type is copied into the set before the record is moved from; the other order would
        // insert a moved-from string.
        m_types.insert(record.type);
        m_functions.push_back(std::move(record));
    }
    return true;
}

std::string CFunctionCatalogue::NameList() const {
    std::string names;
    for (size_t i = 0; i < m_functions.size(); ++i) {
        if (i > 0) names += ' ';
        names += m_functions[i].method;
    }
    return names;
}

// The first of several records with the same name wins. The pointer refers into the list, so it is
// good only until the next load.
const ScriptFunctionRecord* CFunctionCatalogue::Find(const std::string& method) const {
    for (const ScriptFunctionRecord& record : m_functions) {
        if (EqualsIgnoreCase(record.method, method)) return &record;
    }
    return nullptr;
}

std::filesystem::path FunctionCatalogueFile(const std::filesystem::path& programFolder) {
    return programFolder / "FunctionConfig.xml";
}

}  // namespace velmora::tool
