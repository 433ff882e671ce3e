#pragma once
// Where imported rows go: the tag view's device or group node for project
// tags, the document's internal-variable device for internal variables.
#include <memory>
#include <string_view>
#include <vector>

namespace velmora::tool {

class CTagItem;
class ITagOwner;
struct CRegisterDef;

class ITagImportTarget {
public:
    virtual ~ITagImportTarget() = default;

    // The owner imported tags get.
    virtual ITagOwner& GetTagOwner() = 0;
    // The tag of the target's list with that name, without regard to case; null when none.
    virtual CTagItem* FindTagByName(std::string_view name) = 0;
    // The register kind of the owner's driver with that name, without regard
    // to case; null when none (always for internal variables).
    virtual const CRegisterDef* FindRegisterByName(std::string_view name) const = 0;
    // Takes the new tags into the list in sorted order and counts them; the
    // views learn of them and the document is marked modified.
    virtual void AddImportedTags(std::vector<std::unique_ptr<CTagItem>> tags) = 0;
};

}  // namespace velmora::tool
