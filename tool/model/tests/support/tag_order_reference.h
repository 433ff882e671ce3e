#pragma once
// The tag list's order as its definition reads, one
// scan per tag: the reference that tests hold the model's faster forms to.
#include <algorithm>
#include <string>
#include <vector>

#include "common/ascii_case.h"
#include "tag/tag_item.h"
#include "tag/tag_order.h"

namespace velmora::tool::testing {

inline bool SortsBefore(const CTagItem& tag, const CTagItem& member) {
    if (tag.RegisterID != member.RegisterID) return tag.RegisterID < member.RegisterID;
    if (CTagItem::IsDigitText(tag.Address)) return LeadingDigitsValue(tag.Address) < LeadingDigitsValue(member.Address);
    return CompareIgnoreCase(tag.Name, member.Name) < 0;
}

// Before the first member the tag sorts before, else at the end.
inline void InsertByScan(std::vector<const CTagItem*>& members, const CTagItem& tag) {
    members.insert(std::ranges::find_if(members, [&](const CTagItem* member) { return SortsBefore(tag, *member); }),
                   &tag);
}

}  // namespace velmora::tool::testing
