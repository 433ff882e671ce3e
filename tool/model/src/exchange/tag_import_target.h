#pragma once
// Where imported rows go: the tag view's device or group node for project
// tags, the document's internal-variable device for internal variables.
#include <memory>
#include <string_view>
#include <vector>

namespace velmora::tool {

class CTagItem;
class CTagList;
class ITagOwner;
struct CRegisterDef;

class ITagImportTarget {
public:
    virtual ~ITagImportTarget() = default;

    // The owner imported tags get.
    virtual ITagOwner& GetTagOwner() = 0;
    // The target's list, whose tags rows of the same name (without regard to case) fill.
    virtual const CTagList& GetTagList() const = 0;
    // The register kind of the owner's driver with that name, without regard
    // to case; null when none (always for internal variables).
    virtual const CRegisterDef* FindRegisterByName(std::string_view name) const = 0;
    // Takes the new tags into the list in sorted order and counts them; the
    // views learn of them and the document is marked modified.
    virtual void AddImportedTags(std::vector<std::unique_ptr<CTagItem>> tags) = 0;
};

}  // namespace velmora::tool
