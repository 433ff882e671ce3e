#pragma once
// The order of a tag list: a new tag goes before the first member of a higher
// RegisterID or, under the same one, of a higher address (a tag with a digit
// address) or a later name without regard to case (any other tag). Equal keys
// keep their insertion order.
#include <span>
#include <string_view>
#include <vector>

namespace velmora::tool {

class CTagItem;

// The value of the text's leading decimal digits, 0 when it has none;
// saturates. A member's address key.
unsigned long long LeadingDigitsValue(std::string_view text);

// Inserts the tags one after the other by that rule, with the result of
// inserting them singly, in about n log n steps for n tags however the
// members got where they are.
void InsertInOrder(std::vector<CTagItem*>& members, std::span<CTagItem* const> tags);

}  // namespace velmora::tool
