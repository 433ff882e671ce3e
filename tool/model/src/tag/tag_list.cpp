#include "tag/tag_list.h"

#include <algorithm>
#include <climits>

#include "common/ascii_case.h"
#include "tag/tag_item.h"
#include "text/unique_name.h"

namespace velmora::tool {
namespace {

// The value of the text's leading decimal digits, 0 when it has none; saturates.
unsigned long long LeadingDigitsValue(std::string_view text) {
    constexpr unsigned long long kMax = ULLONG_MAX;
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        const auto digit = static_cast<unsigned>(c - '0');
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return value;
}

bool SortsBefore(const CTagItem& tag, const CTagItem& member) {
    if (tag.RegisterID != member.RegisterID) return tag.RegisterID < member.RegisterID;
    if (CTagItem::IsDigitText(tag.Address)) return LeadingDigitsValue(tag.Address) < LeadingDigitsValue(member.Address);
    return CompareIgnoreCase(tag.Name, member.Name) < 0;
}

}  // namespace

void CTagList::InsertSorted(CTagItem* tag) {
    const auto position = std::ranges::find_if(m_tags, [&](const CTagItem* member) { return SortsBefore(*tag, *member); });
    m_tags.insert(position, tag);
}

bool CTagList::Remove(const CTagItem* tag) {
    const auto found = std::ranges::find(m_tags, tag);
    if (found == m_tags.end()) return false;
    m_tags.erase(found);
    return true;
}

CTagItem* CTagList::FindByName(std::string_view name) const {
    const auto found = std::ranges::find_if(m_tags, [&](const CTagItem* tag) { return EqualsIgnoreCase(tag->Name, name); });
    return found == m_tags.end() ? nullptr : *found;
}

CTagItem* CTagList::FindByAddress(int registerId, std::string_view address) const {
    const auto found = std::ranges::find_if(m_tags, [&](const CTagItem* tag) {
        return tag->RegisterID == registerId && EqualsIgnoreCase(tag->Address, address);
    });
    return found == m_tags.end() ? nullptr : *found;
}

bool CTagList::MakeUniqueName(std::string& name) const {
    return MakeUniqueText(name, [this](std::string_view candidate) { return FindByName(candidate) != nullptr; });
}

}  // namespace velmora::tool
