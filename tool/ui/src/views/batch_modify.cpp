/*
 * Applies one batch edit to a list of tags, changing the tags directly. The functions that can
 * refuse single targets go on with the rest and return the names of the refused ones, whereas
 * SetRegisterKind accepts or refuses the whole list. Both numbering functions share NumberTargets,
 * which splits the base text and passes each computed value to a callback that checks and stores
 * it. Changes to a tag's Modbus type or address are bracketed by a release before and a store
 * after.
 */
#include "views/batch_modify.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "common/ascii_case.h"
#include "common/utf8_text.h"
#include "nodes/driver_node.h"
#include "registry/modbus_registry.h"
#include "tag/tag_item.h"
#include "tag/tag_list.h"
#include "tag/tag_owner.h"
#include "text/unique_name.h"

namespace velmora::tool {
namespace {


// The search resumes behind each match in the source text, so inserted text is not searched again:
// replacing "a" by "aa" in "aXa" gives "aaXaa". The find text must not be empty, since the
// position would then never advance; both callers check this.
std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& with) {
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, from)) {
        result.append(text, from, at - from).append(with);
        from = at + find.size();
    }
    return result.append(text, from);
}

// The other tags of the same owner: a device's or group's own list.
bool NameTakenByOther(const CTagItem& tag, const std::string& name) {
    // A tag whose owner is not a CGroupNode has no list to compare with, so its name counts as
    // free.
    const auto* owner = dynamic_cast<const CGroupNode*>(tag.GetOwner());
    if (!owner) return false;
    const CTagList& siblings = owner->Tags();
    return std::any_of(siblings.begin(), siblings.end(),
                       [&](const CTagItem* other) { return other != &tag && EqualsIgnoreCase(other->Name, name); });
}

bool IsValidName(const std::string& name) {
    // The length limit counts characters, not bytes, so accented names are not cut short.
    return !name.empty() && name.find('.') == std::string::npos && Utf8Length(name) <= kMaxNameChars;
}

// N + interval * i, none when it leaves the int range.
std::optional<long long> Step(int base, int interval, std::size_t i) {
    // Widening to long long before multiplying keeps the product from overflowing int. Base
    // 2147483647 with interval 1 is valid for i = 0 and gives none for i = 1.
    const long long value = base + static_cast<long long>(interval) * static_cast<long long>(i);
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return value;
}

}  // namespace

// The position in this list is the data type's offset from kTypeBoolean, so SetDataType depends on
// the order and on the exact spelling.
const std::vector<std::string>& BatchDataTypeTexts() {
    static const std::vector<std::string> texts = {
        "Boolean",       "Word  (2Byte, 0~65535)",
        "Short (2Byte,-32768~32767)", "DWord (4Byte, 0~4294967295)",
        "Long  (4Byte, -2147483648~2147483647)", "Float (4Byte)",
        "Double(8Byte)"};
    return texts;
}

// "Tag0012" becomes "Tag00" and returns 12. In a run of zeros the last one counts as the number,
// so "T000" becomes "T00" and returns 0.
int SplitTrailingNumber(std::string& text) {
    std::size_t start = text.size();
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
    if (start == text.size()) return 0;
    // Leading zeros stay in the prefix; a run too long for an int keeps its
    // last nine digits as the number.
    std::size_t first = start;
    while (first + 1 < text.size() && text[first] == '0') ++first;
    // "12345678901" has 11 digits, so first becomes 2: the prefix is "12" and the number
    // 345678901. Nine digits always fit an int.
    first = std::max(first, text.size() - std::min<std::size_t>(text.size() - first, 9));
    int number = 0;
    std::from_chars(text.data() + first, text.data() + text.size(), number);
    text.erase(first);
    return number;
}

std::vector<std::string> ReplaceInNames(const std::vector<CTagItem*>& targets, const ReplaceChoice& choice) {
    std::vector<std::string> kept;
    if (choice.find.empty() || choice.with.empty()) return kept;
    for (CTagItem* tag : targets) {
        const std::string name = ReplaceAll(tag->Name, choice.find, choice.with);
        // An unchanged name is skipped before the checks, so a tag without the find text is not
        // reported.
        if (name == tag->Name) continue;
        // Targets are renamed one by one, so this check sees the new names of earlier targets. If
        // two siblings would end up with the same name, the first gets it and the second is
        // reported.
        if (!IsValidName(name) || NameTakenByOther(*tag, name)) {
            kept.push_back(tag->Name);
            continue;
        }
        tag->Name = name;
    }
    return kept;
}

void ReplaceInDescriptions(const std::vector<CTagItem*>& targets, const ReplaceChoice& choice) {
    for (CTagItem* tag : targets) {
        // An empty replacement is allowed here and deletes the matches. The empty find text is
        // handled first because ReplaceAll cannot take it.
        tag->Description = choice.find.empty() ? std::string() : ReplaceAll(tag->Description, choice.find, choice.with);
    }
}

bool SetRegisterKind(const std::vector<CTagItem*>& targets, const CDriverNode& driver, const std::string& name) {
    // The lookup comes before the loop, so an unknown name changes no target.
    const CRegisterDef* definition = driver.FindRegisterByName(name);
    if (!definition) return false;
    for (CTagItem* tag : targets) {
        tag->RegisterID = definition->RegID;
        tag->RegisterName = definition->RegName;
        tag->Digital = definition->IsDigital;
        tag->Writable = definition->Writable;
    }
    return true;
}

void SetDataType(const std::vector<CTagItem*>& targets, const std::string& text) {
    const std::vector<std::string>& texts = BatchDataTypeTexts();
    const auto found = std::find(texts.begin(), texts.end(), text);
    // The second text, at index 1, gives kTypeBoolean + 1.
    const int type = found == texts.end() ? kTypeBoolean : kTypeBoolean + static_cast<int>(found - texts.begin());
    for (CTagItem* tag : targets) tag->DataType = type;
}

void SetModbusType(const std::vector<CTagItem*>& targets, const std::string& text) {
    const int type = ModbusTypeFromName(text);
    for (CTagItem* tag : targets) {
        // Release and store take no arguments, so the order around the assignment decides which
        // type each sees: the old one for release, the new one for store.
        tag->ReleaseModbusAddress();
        tag->ModbusType = type;
        tag->StoreModbusAddress();
    }
}

namespace {

// Gives target i the value N + interval * i through `apply`, which answers
// false for a value it cannot take; the names of those targets come back.
template <class Apply>
std::vector<std::string> NumberTargets(const std::vector<CTagItem*>& targets, const MultiplyChoice& choice,
                                       std::string& prefix, Apply apply) {
    // The prefix is filled in before the first call of apply, since the callback in
    // NumberAddresses reads it by reference.
    prefix = choice.text;
    const int base = SplitTrailingNumber(prefix);
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const std::optional<long long> value = Step(base, choice.interval, i);
        // A refused target still uses up its step, so later targets keep their numbers. The value
        // is tested first because an empty optional must not be dereferenced.
        if (!value || !apply(*targets[i], *value)) kept.push_back(targets[i]->Name);
    }
    return kept;
}

}  // namespace

std::vector<std::string> NumberAddresses(const std::vector<CTagItem*>& targets, const MultiplyChoice& choice) {
    std::string prefix;
    return NumberTargets(targets, choice, prefix, [&prefix](CTagItem& tag, long long value) {
        if (!tag.EnableSubAddr) {
            // Base "D100" with interval 2 gives "D100", "D102", "D104".
            tag.Address = prefix + std::to_string(value);
            return true;
        }
        // The range is checked before the shift, which is undefined for a negative or too large
        // count. Bit number 3 gives the mask 8.
        if (value < 0 || value >= MaskBitCountOf(tag.DataType)) return false;
        tag.SubAddress = 1u << value;
        return true;
    });
}

std::vector<std::string> NumberModbusAddresses(const std::vector<CTagItem*>& targets, const MultiplyChoice& choice) {
    std::string prefix;
    return NumberTargets(targets, choice, prefix, [](CTagItem& tag, long long value) {
        // Refusing before the release leaves the tag's present registration alone. Base 2 with
        // interval -1 gives 2 and 1, and the third target is refused at 0.
        if (value < 1 || value > CModbusRegistry::kAreaSize) return false;
        tag.ReleaseModbusAddress();
        tag.ModbusAddr = static_cast<int>(value);
        tag.StoreModbusAddress();
        return true;
    });
}

}  // namespace velmora::tool
