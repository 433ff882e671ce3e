#pragma once
// The base of the project tree's nodes: drivers own channels, channels own
// devices, devices own groups; devices and groups own tags. A driver is its
// own parent, and so is the document's internal-variable device.
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {
class CXmlDocument;
}

namespace velmora::tool {

class CProjectModel;
class CDriverNode;
class CChannelNode;
class CDeviceNode;
class CArchiveReader;
class CArchiveWriter;

enum NodeType : int {
    kNodeDriver = 0,
    kNodeChannel = 1,
    kNodeDevice = 2,
    kNodeGroup = 3,
};

// How a node read from the clipboard is fitted into its new place.
struct CPasteOptions {
    // A device is what is pasted (not a channel or driver holding devices).
    bool pastingDevice = false;
};

class CProjectNode {
public:
    explicit CProjectNode(CProjectModel& model) : m_model(model) {}
    virtual ~CProjectNode() = default;
    CProjectNode(const CProjectNode&) = delete;
    CProjectNode& operator=(const CProjectNode&) = delete;

    std::string Name;
    uintptr_t TreeItem = 0;  // the project tree view's item, 0 until shown

    CProjectModel& Model() const { return m_model; }
    // The owning node; the node itself for a driver and the variable device.
    CProjectNode* GetParent() const { return m_parent; }
    void SetParent(CProjectNode* parent) { m_parent = parent; }
    bool IsOwnParent() const { return m_parent == this; }

    virtual int GetNodeType() const = 0;
    // The driver above the node; a driver answers itself. None for the
    // variable device and for a node not yet in a tree.
    virtual CDriverNode* GetDriver() const;
    virtual CChannelNode* GetChannel() const { return nullptr; }
    virtual CDeviceNode* GetDevice() const { return nullptr; }

    // The parent's full name (none for a node that is its own parent), the
    // node's name and ".".
    virtual std::string GetFullName() const;
    // The first child whose name equals the text exactly.
    virtual CProjectNode* FindChild(std::string_view name) const = 0;

    // Project file: the node's element is current when reading; writing adds
    // the attributes to the current element and the subtree below it.
    virtual void LoadXml(CXmlDocument& doc, int fileVersion);
    virtual void SaveXml(CXmlDocument& doc);

    // Clipboard form. Reading needs the parent set; false when the stream
    // ended early or held something that is not a record of the node.
    virtual void SaveArchive(CArchiveWriter& out) const;
    virtual bool LoadArchive(CArchiveReader& in, const CPasteOptions& options);

protected:
    // Makes the name unique among the nodes it is pasted beside.
    virtual void MakePastedNameUnique();


private:
    CProjectModel& m_model;
    CProjectNode* m_parent = nullptr;
};

}  // namespace velmora::tool
