/*
 * Lets paste and import code work on one node through two interfaces. Both ways of adding end in
 * Take, which passes the tags to the node and remembers them for the views.
 */
#include "exchange/node_tag_target.h"

#include "nodes/device_node.h"
#include "nodes/driver_node.h"
#include "tag/tag_item.h"

namespace velmora::tool {

ITagOwner& CNodeTagTarget::GetTagOwner() { return m_node; }

const CTagList& CNodeTagTarget::GetTagList() const { return m_node.Tags(); }

std::vector<CTagItem*> CNodeTagTarget::GetAddressPeers() const {
    // A node with no device above it uses the tags collected from itself as peers.
    const CGroupNode* device = m_node.GetDevice();
    std::vector<CTagItem*> peers;
    (device ? device : &m_node)->CollectTags(peers);
    return peers;
}

void CNodeTagTarget::Take(std::vector<std::unique_ptr<CTagItem>> tags) {
    // Marks where this batch starts: with 3 tags taken before and 2 new ones, only the last 2 go
    // to the node.
    const std::size_t first = m_added.size();
    // Ownership leaves the unique_ptr here; m_added holds plain pointers and frees nothing.
    for (std::unique_ptr<CTagItem>& tag : tags) m_added.push_back(tag.release());
    m_node.AddTags(std::span(m_added).subspan(first));
}

void CNodeTagTarget::AddPastedTags(std::vector<std::unique_ptr<CTagItem>> tags) { Take(std::move(tags)); }

const CRegisterDef* CNodeTagTarget::FindRegisterByName(std::string_view name) const {
    const CDriverNode* driver = m_node.GetDriver();
    return driver ? driver->FindRegisterByName(name) : nullptr;
}

void CNodeTagTarget::AddImportedTags(std::vector<std::unique_ptr<CTagItem>> tags) { Take(std::move(tags)); }

}  // namespace velmora::tool
