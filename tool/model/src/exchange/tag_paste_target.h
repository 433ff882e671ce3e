#pragma once
// Where pasted tags go: a device or group node, or the document's
// internal-variable device.
#include <memory>
#include <string>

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
    // Makes the address text unique among the tags of the owner's device
    // (its own and its groups') with that register kind.
    virtual void MakeUniqueAddress(int registerId, std::string& address) const = 0;
    // Takes a pasted tag into the owner's list in sorted order and counts it.
    virtual void AddPastedTag(std::unique_ptr<CTagItem> tag) = 0;
};

}  // namespace velmora::tool
