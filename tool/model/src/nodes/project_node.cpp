/*
 * Finds a node's driver and full name by climbing its parents, and keeps its name in the project
 * file.
 */
#include "nodes/project_node.h"

#include "common/xml_document.h"
#include "registry/tag_directory.h"

namespace velmora::tool {

CDriverNode* CProjectNode::GetDriver() const {
    // The self-parent test ends the climb; without it the call would recurse forever.
    return m_parent && m_parent != this ? m_parent->GetDriver() : nullptr;
}

std::string CProjectNode::GetFullName() const {
    std::string prefix = m_parent && m_parent != this ? m_parent->GetFullName() : std::string();
    return prefix + Name + ".";
}

void CProjectNode::LoadXml(CXmlDocument& doc, int) { Name = doc.GetAttribute("Name"); }

void CProjectNode::SaveXml(CXmlDocument& doc) {
    doc.SetAttribute("ID", NextObjectId());
    doc.SetAttribute("Name", Name);
}

}  // namespace velmora::tool
