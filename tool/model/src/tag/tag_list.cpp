/*
 * Every insertion goes through InsertInOrder, which rebuilds m_tags, while removal filters it in
 * place and leaves the remaining order untouched.
 */
#include "tag/tag_list.h"

#include <algorithm>
#include <unordered_set>

#include "tag/tag_order.h"

namespace velmora::tool {

void CTagList::InsertSorted(CTagItem* tag) { InsertInOrder(m_tags, std::span(&tag, 1)); }

void CTagList::InsertSorted(std::span<CTagItem* const> tags) { InsertInOrder(m_tags, tags); }

std::vector<CTagItem*> CTagList::Remove(std::span<CTagItem* const> tags) {
    // The hash set allows a single pass, and a tag passed twice counts once.
    const std::unordered_set<const CTagItem*> leaving(tags.begin(), tags.end());
    std::vector<CTagItem*> removed;
    std::erase_if(m_tags, [&](CTagItem* tag) {
        if (!leaving.contains(tag)) return false;
        removed.push_back(tag);
        return true;
    });
    return removed;
}

}  // namespace velmora::tool
