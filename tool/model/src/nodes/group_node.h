#pragma once
// A group of a device: a named, sorted list of tags that the node owns. The
// device is a group node too, holding its own tags the same way.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nodes/project_node.h"
#include "tag/tag_list.h"
#include "tag/tag_owner.h"

namespace velmora::tool {

class CTagItem;

class CGroupNode : public CProjectNode, public ITagOwner {
public:
    explicit CGroupNode(CProjectModel& model);
    // Deletes the tags, each taken off the document's tag count.
    ~CGroupNode() override;

    int GetNodeType() const override { return kNodeGroup; }
    CChannelNode* GetChannel() const override;
    CDeviceNode* GetDevice() const override;
    CProjectNode* FindChild(std::string_view) const override { return nullptr; }

    // ITagOwner
    std::string GetFullName() const override { return CProjectNode::GetFullName(); }
    bool IsVariableDevice() const override { return false; }
    bool IsCommStatusTag(const CTagItem&) const override { return false; }
    UnitId GetUnit() const override;
    const CRegisterDef* FindRegisterById(int regId) const override;
    CModbusRegistry& GetRegistry() const override;

    const CTagList& Tags() const { return m_tags; }
    // Adds the count to the document's tag count; unless already in place,
    // inserts each tag into the sorted list (the node takes ownership).
    void AddTags(std::span<CTagItem* const> tags, bool alreadyInPlace = false);
    // Takes the count off the document's tag count; with the flag, removes and
    // deletes each tag.
    void RemoveTags(std::span<CTagItem* const> tags, bool deleteThem);
    // Flag set: every tag of this node and of its child nodes is removed,
    // deleted and uncounted; clear: every such tag is reset.
    virtual void ClearTags(bool deleteThem);
    // The first tag whose name equals the text exactly.
    CTagItem* FindTagByName(std::string_view name) const;
    // Appends the tags here, then those of the child nodes.
    virtual void CollectTags(std::vector<CTagItem*>& tags) const;

    void LoadXml(CXmlDocument& doc, int fileVersion) override;
    void SaveXml(CXmlDocument& doc) override;
    void SaveArchive(CArchiveWriter& out) const override;
    bool LoadArchive(CArchiveReader& in, const CPasteOptions& options) override;

protected:
    void MakePastedNameUnique() override;
    // The base and the tags: the group form, also the device's first part.
    bool LoadGroupArchive(CArchiveReader& in);
    void SaveGroupArchive(CArchiveWriter& out) const;
    // Reads every Tag of the current element's Tags child into the list.
    void LoadTagsXml(CXmlDocument& doc, int fileVersion);
    // Adds Tags after the current element's content with one Tag per tag.
    void SaveTagsXml(CXmlDocument& doc) const;
    // Takes tags the node made itself: owners set, inserted sorted, counted.
    void AdoptTags(std::vector<std::unique_ptr<CTagItem>> tags);

private:
    CTagList m_tags;
};

}  // namespace velmora::tool
