#include "exchange/node_tag_target.h"

#include "nodes/device_node.h"
#include "nodes/driver_node.h"
#include "tag/tag_item.h"

namespace velmora::tool {

ITagOwner& CNodeTagTarget::GetTagOwner() { return m_node; }

const CTagList& CNodeTagTarget::GetTagList() const { return m_node.Tags(); }

void CNodeTagTarget::MakeUniqueAddress(int registerId, std::string& address) const {
    const CGroupNode* device = m_node.GetDevice();
    (device ? device : &m_node)->MakeUniqueAddress(registerId, address);
}

void CNodeTagTarget::Take(std::unique_ptr<CTagItem> tag) {
    CTagItem* const taken[] = {tag.release()};
    m_node.AddTags(taken);
    m_added.push_back(taken[0]);
}

void CNodeTagTarget::AddPastedTag(std::unique_ptr<CTagItem> tag) { Take(std::move(tag)); }

CTagItem* CNodeTagTarget::FindTagByName(std::string_view name) { return m_node.Tags().FindByName(name); }

const CRegisterDef* CNodeTagTarget::FindRegisterByName(std::string_view name) const {
    const CDriverNode* driver = m_node.GetDriver();
    return driver ? driver->FindRegisterByName(name) : nullptr;
}

void CNodeTagTarget::AddImportedTags(std::vector<std::unique_ptr<CTagItem>> tags) {
    for (std::unique_ptr<CTagItem>& tag : tags) Take(std::move(tag));
}

}  // namespace velmora::tool
