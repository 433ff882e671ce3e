#pragma once
// The tags of one owner, ordered by register kind and then by address or
// name. The list does not own its tags; the owning node does.
#include <cstddef>
#include <span>
#include <vector>

namespace velmora::tool {

class CTagItem;

class CTagList {
public:
    // Before the first member of a higher RegisterID or, under the same one,
    // of a higher address (digit addresses) or a later name (other addresses);
    // equal keys keep their insertion order.
    void InsertSorted(CTagItem* tag);
    // The tags one after the other, as singly but without a scan per tag.
    void InsertSorted(std::span<CTagItem* const> tags);

    // Takes those of the tags that are on the list off it, in one pass; gives
    // them back in list order.
    std::vector<CTagItem*> Remove(std::span<CTagItem* const> tags);

    std::size_t GetCount() const { return m_tags.size(); }
    CTagItem* GetAt(std::size_t index) const { return m_tags.at(index); }
    auto begin() const { return m_tags.begin(); }
    auto end() const { return m_tags.end(); }

private:
    std::vector<CTagItem*> m_tags;
};

}  // namespace velmora::tool
