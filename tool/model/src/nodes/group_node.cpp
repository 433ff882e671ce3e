/*
 * Implements the tag list shared by groups and devices: ownership, the model's tag count and the
 * XML form. Tags loaded or made by the node pass through AdoptTags into AddTags, which counts
 * them, sets their owner and sorts them in; RemoveTags is the way back. Questions about channel,
 * unit and registers are passed up to the device or driver.
 */
#include "nodes/group_node.h"

#include <memory>
#include <vector>

#include "common/xml_document.h"
#include "nodes/device_node.h"
#include "nodes/driver_node.h"
#include "nodes/project_model.h"
#include "tag/tag_item.h"

namespace velmora::tool {

CGroupNode::CGroupNode(CProjectModel& model) : CProjectNode(model) {}

// Names the class because the parts of a derived node are already gone here; a device clears its
// groups in its own destructor.
CGroupNode::~CGroupNode() { CGroupNode::ClearTags(true); }

CChannelNode* CGroupNode::GetChannel() const {
    const CDeviceNode* device = GetDevice();
    return device ? device->GetChannel() : nullptr;
}

CDeviceNode* CGroupNode::GetDevice() const {
    CProjectNode* parent = GetParent();
    // The parent of a group is its device, which answers with itself.
    return parent && parent != this ? parent->GetDevice() : nullptr;
}

UnitId CGroupNode::GetUnit() const {
    const CDeviceNode* device = GetDevice();
    return device ? device->GetUnit() : kNoUnit;
}

const CRegisterDef* CGroupNode::FindRegisterById(int regId) const {
    const CDriverNode* driver = GetDriver();
    return driver ? driver->FindRegisterById(regId) : nullptr;
}

CModbusRegistry& CGroupNode::GetRegistry() const { return Model().Registry(); }

// With alreadyInPlace the tags are only counted: three tags raise the count by 3 and the list
// stays as it is.
void CGroupNode::AddTags(std::span<CTagItem* const> tags, bool alreadyInPlace) {
    Model().AddToTagCount(static_cast<int>(tags.size()));
    if (alreadyInPlace) return;
    for (CTagItem* tag : tags) tag->SetOwner(this);
    m_tags.InsertSorted(tags);
}

// The count drops by the size of the span, not by what the list gives up, so pass only tags that
// this node holds. Without the flag they stay in the list and stay owned.
void CGroupNode::RemoveTags(std::span<CTagItem* const> tags, bool deleteThem) {
    Model().AddToTagCount(-static_cast<int>(tags.size()));
    if (!deleteThem) return;
    for (CTagItem* tag : m_tags.Remove(tags)) delete tag;
}

void CGroupNode::ClearTags(bool deleteThem) {
    if (!deleteThem) {
        for (CTagItem* tag : m_tags) tag->ResetValue(false);
        return;
    }
    // A copy is needed, because RemoveTags changes m_tags while it still reads the span.
    const std::vector<CTagItem*> tags(m_tags.begin(), m_tags.end());
    RemoveTags(tags, true);
}

CTagItem* CGroupNode::FindTagByName(std::string_view name) const {
    for (CTagItem* tag : m_tags) {
        if (tag->Name == name) return tag;
    }
    return nullptr;
}

void CGroupNode::CollectTags(std::vector<CTagItem*>& tags) const {
    tags.insert(tags.end(), m_tags.begin(), m_tags.end());
}

void CGroupNode::AdoptTags(std::vector<std::unique_ptr<CTagItem>> tags) {
    std::vector<CTagItem*> adopted;
    for (std::unique_ptr<CTagItem>& tag : tags) adopted.push_back(tag.release());
    AddTags(adopted);
}

void CGroupNode::LoadTagsXml(CXmlDocument& doc, int fileVersion) {
    if (!doc.FindElement("Tags")) return;
    doc.IntoElement();
    std::vector<std::unique_ptr<CTagItem>> tags;
    while (doc.FindElement("Tag")) {
        auto& tag = tags.emplace_back(std::make_unique<CTagItem>());
        // The owner is set before loading, so the tag can already reach its unit and register
        // definitions through this node.
        tag->SetOwner(this);
        tag->LoadXml(doc, fileVersion);
    }
    AdoptTags(std::move(tags));
    doc.OutOfElement();
}

void CGroupNode::SaveTagsXml(CXmlDocument& doc) const {
    doc.AddElement("Tags");
    doc.IntoElement();
    for (const CTagItem* tag : m_tags) tag->SaveXml(doc);
    doc.OutOfElement();
}

void CGroupNode::LoadXml(CXmlDocument& doc, int fileVersion) {
    CProjectNode::LoadXml(doc, fileVersion);
    doc.IntoElement();
    LoadTagsXml(doc, fileVersion);
    doc.OutOfElement();
}

void CGroupNode::SaveXml(CXmlDocument& doc) {
    CProjectNode::SaveXml(doc);
    doc.IntoElement();
    SaveTagsXml(doc);
    doc.OutOfElement();
}

}  // namespace velmora::tool
