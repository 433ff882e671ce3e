#include "script/function_catalogue.h"

#include "common/ascii_case.h"
#include "common/xml_document.h"

namespace velmora::tool {

bool CFunctionCatalogue::LoadFile(const std::filesystem::path& file) {
    m_functions.clear();
    m_types.clear();
    CXmlDocument doc;
    return doc.LoadFile(file) && Read(doc);
}

bool CFunctionCatalogue::Read(CXmlDocument& doc) {
    m_functions.clear();
    m_types.clear();
    doc.ResetPosition();
    if (!doc.FindElement("Config")) return false;
    doc.IntoElement();
    if (!doc.FindElement("Functions")) return true;
    doc.IntoElement();
    while (doc.FindElement("Function")) {
        ScriptFunctionRecord record;
        record.type = doc.GetAttribute("type");
        record.method = doc.GetAttribute("method");
        record.output = doc.GetAttribute("return");
        record.description = doc.GetAttribute("description");
        while (doc.FindChildElement("Param")) {
            record.params.push_back({doc.GetChildAttribute("description"), doc.GetChildAttribute("type"),
                                     doc.GetChildAttribute("Name")});
        }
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
