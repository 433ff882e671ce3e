#pragma once
// A device or group node, or the model's internal-variable device, as the
// place where pasted and imported tags go.
#include <vector>

#include "exchange/tag_import_target.h"
#include "exchange/tag_paste_target.h"

namespace velmora::tool {

class CGroupNode;

class CNodeTagTarget : public ITagPasteTarget, public ITagImportTarget {
public:
    explicit CNodeTagTarget(CGroupNode& node) : m_node(node) {}

    ITagOwner& GetTagOwner() override;
    const CTagList& GetTagList() const override;
    // The tags of the node's device and of all its groups.
    std::vector<CTagItem*> GetAddressPeers() const override;
    void AddPastedTags(std::vector<std::unique_ptr<CTagItem>> tags) override;
    const CRegisterDef* FindRegisterByName(std::string_view name) const override;
    void AddImportedTags(std::vector<std::unique_ptr<CTagItem>> tags) override;

    // The tags this target took, in the order taken: what the views are told of.
    const std::vector<CTagItem*>& AddedTags() const { return m_added; }

private:
    void Take(std::vector<std::unique_ptr<CTagItem>> tags);

    CGroupNode& m_node;
    std::vector<CTagItem*> m_added;
};

}  // namespace velmora::tool
