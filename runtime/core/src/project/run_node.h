#pragma once
// Base of the runtime project tree's nodes: drivers (level 0), channels (1),
// devices (2) and groups (3). Each node owns its children in file order.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CRunContext;
class CRunDriver;
class CXmlDocument;

// One entry of a browse list.
struct CBrowseElement {
    std::string name;
    std::string itemName;
    bool isItem = false;
};

class CRunNode {
public:
    // A node without parent is its own parent (drivers and the variables device).
    CRunNode(CRunContext& context, CRunNode* parent);
    virtual ~CRunNode();
    CRunNode(const CRunNode&) = delete;
    CRunNode& operator=(const CRunNode&) = delete;

    virtual int Level() const = 0;
    // The driver above; a driver answers itself, the variables device none.
    virtual CRunDriver* GetDriver();
    // Reads the node from the document's current element; always true.
    virtual bool LoadXml(CXmlDocument& doc) = 0;
    // Own parent: Name + "."; else the parent's full name, Name and ".".
    std::string GetFullName() const;

    CRunNode* GetParent() { return m_parent ? m_parent : this; }
    const std::string& Name() const { return m_name; }
    CRunContext& Context() const { return m_context; }

    int ChildCount() const { return static_cast<int>(m_children.size()); }
    CRunNode& Child(int index) const { return *m_children[index]; }
    // First child whose name equals the text exactly.
    CRunNode* FindChild(std::string_view name) const;
    // One entry per child: its name, this node's full name followed by it, not an item.
    void ListChildren(std::vector<CBrowseElement>& list) const;

protected:
    void AppendChild(std::unique_ptr<CRunNode> child) { m_children.push_back(std::move(child)); }
    // Deletes the children in list order while this node is still whole.
    void DestroyChildren();
    bool HasParent() const { return m_parent != nullptr; }

    std::string m_name;

private:
    CRunContext& m_context;
    CRunNode* m_parent;
    std::vector<std::unique_ptr<CRunNode>> m_children;
};

}  // namespace velmora
