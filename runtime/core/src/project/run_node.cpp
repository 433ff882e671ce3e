/*
 * Gives the project tree its common behaviour: each node owns its children and points back to its
 * parent. Names and the driver are found by climbing the parents.
 */
#include "project/run_node.h"

namespace velmora {

CRunNode::CRunNode(CRunContext& context, CRunNode* parent) : m_context(context), m_parent(parent) {}

CRunNode::~CRunNode() = default;

// CRunDriver ends the climb by returning itself; a tree without a driver at its root yields null.
CRunDriver* CRunNode::GetDriver() { return m_parent ? m_parent->GetDriver() : nullptr; }

std::string CRunNode::GetFullName() const {
    if (!m_parent) return m_name + ".";
    return m_parent->GetFullName() + m_name + ".";
}

CRunNode* CRunNode::FindChild(std::string_view name) const {
    for (const auto& child : m_children) {
        if (child->Name() == name) return child.get();
    }
    return nullptr;
}

void CRunNode::ListChildren(std::vector<CBrowseElement>& list) const {
    const std::string prefix = GetFullName();
    for (const auto& child : m_children) list.push_back({child->Name(), prefix + child->Name(), false});
}

void CRunNode::DestroyChildren() {
    // Destroys the children in list order, an order clear() alone does not guarantee.
    for (auto& child : m_children) child.reset();
    m_children.clear();
}

}  // namespace velmora
