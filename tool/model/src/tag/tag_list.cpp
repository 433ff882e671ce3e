#include "tag/tag_list.h"

#include <algorithm>
#include <climits>

#include "common/ascii_case.h"
#include "tag/tag_item.h"
#include "common/utf8_text.h"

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
    if (!FindByName(name)) return true;
    std::string base = Utf8Prefix(name, kMaxNameChars);
    const std::size_t digitsStart = base.find_last_not_of("0123456789") + 1;
    long long counter = 1;
    if (digitsStart < base.size()) {
        const unsigned long long digits = LeadingDigitsValue(std::string_view(base).substr(digitsStart));
        if (digits >= static_cast<unsigned long long>(INT_MAX)) return false;
        counter = static_cast<long long>(digits) + 1;
        base.erase(digitsStart);
    }
    for (; counter <= INT_MAX; ++counter) {
        const std::string number = std::to_string(counter);
        if (number.size() >= kMaxNameChars) return false;
        std::string candidate = Utf8Prefix(base, kMaxNameChars - number.size()) + number;
        if (!FindByName(candidate)) {
            name = std::move(candidate);
            return true;
        }
    }
    return false;
}

}  // namespace velmora::tool
