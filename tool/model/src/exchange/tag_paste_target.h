#pragma once
// Where pasted tags go: a device or group node, or the document's
// internal-variable device.
#include <memory>
#include <vector>

namespace velmora::tool {

class CTagItem;
class CTagList;
class ITagOwner;

class ITagPasteTarget {
public:
    virtual ~ITagPasteTarget() = default;

    // The owner the pasted tags get.
    virtual ITagOwner& GetTagOwner() = 0;
    // The owner's tag list, in which pasted names are made unique.
    virtual const CTagList& GetTagList() const = 0;
    // The tags among which a pasted address is made unique: those of the
    // owner's device, its own and its groups'.
    virtual std::vector<CTagItem*> GetAddressPeers() const = 0;
    // Takes the pasted tags into the owner's list in sorted order, one after
    // the other as given, and counts them.
    virtual void AddPastedTags(std::vector<std::unique_ptr<CTagItem>> tags) = 0;
};

}  // namespace velmora::tool
