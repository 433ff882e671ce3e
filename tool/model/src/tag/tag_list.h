#pragma once
// The tags of one owner, ordered by register kind and then by address or
// name. The list does not own its tags; the owning node does.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::tool {

class CTagItem;

class CTagList {
public:
    // Before the first member of a higher RegisterID or, under the same one,
    // of a higher address (digit addresses) or a later name (other addresses);
    // equal keys keep their insertion order.
    void InsertSorted(CTagItem* tag);

    // Takes the tag off the list; false when it is not there.
    bool Remove(const CTagItem* tag);

    // Name compared without regard to case.
    CTagItem* FindByName(std::string_view name) const;
    // Address compared without regard to case, under the register kind.
    CTagItem* FindByAddress(int registerId, std::string_view address) const;
    // Keeps a name no member has; else makes one by a number at its end,
    // within kMaxNameChars characters. False when no unique form was found.
    bool MakeUniqueName(std::string& name) const;

    std::size_t GetCount() const { return m_tags.size(); }
    CTagItem* GetAt(std::size_t index) const { return m_tags.at(index); }
    auto begin() const { return m_tags.begin(); }
    auto end() const { return m_tags.end(); }

private:
    std::vector<CTagItem*> m_tags;
};

}  // namespace velmora::tool
