/*
 * Supplies the text of each tag-list cell and sorts tags by a column. Sorting does not always
 * follow the shown text: SortTags takes one key per tag from KeyOf, orders the keys with
 * CompareKeys and writes the pointers back. Because the keys are taken beforehand, a value that
 * changes during the sort cannot upset the order. In order 0 numbers run from largest to smallest
 * and texts ascend; order 1 reverses both.
 */
#include "views/tag_columns.h"

#include <algorithm>
#include <charconv>

#include "app/ui_strings.h"
#include "tag/tag_item.h"
#include "views/tag_type_texts.h"

namespace velmora::tool {
namespace {

std::string QualityText(uint16_t quality) {
    if (quality == kToolQualityGood) return LoadUiString(IDS_QUALITY_GOOD);
    if (quality == kToolQualityBad) return LoadUiString(IDS_QUALITY_BAD);
    return LoadUiString(IDS_QUALITY_UNCERTAIN);
}

// A column's sort key: a class first (numbers before texts), then a number
// or a text.
struct SortKey {
    int rank = 0;
    double number = 0;
    std::string text;
};

enum KeyKind { kText, kNumber, kAddress };

// Has to agree with KeyOf on which field is filled; otherwise the comparison would see equal empty
// fields and the column would not sort.
KeyKind KindOf(int column) {
    switch (column) {
    case kColName:
    case kColValue:
    case kColTimestamp:
    case kColDescription: return kText;
    case kColAddress: return kAddress;
    default: return kNumber;
    }
}

// The leading number of the text, 0 when there is none.
double LeadingNumber(const std::string& text) {
    double number = 0;
    // Stops at the first character that does not fit, so "100/7" gives 100. On failure from_chars
    // leaves number at 0.
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

SortKey KeyOf(const CTagItem& tag, int column) {
    switch (column) {
    case kColName: return {0, 0, tag.Name};
    case kColRegisterType: return {0, static_cast<double>(tag.RegisterID), {}};
    case kColAddress:
        // Addresses that are not all digits get rank 1 and compare as text, so in order 0 they
        // follow the numeric ones.
        if (!CTagItem::IsDigitText(tag.Address)) return {1, 0, tag.Address};
        return {0, LeadingNumber(tag.EnableSubAddr ? tag.GetAddressText() : tag.Address), {}};
    case kColDataType: return {0, static_cast<double>(tag.DataType), {}};
    case kColValue: return {0, 0, tag.GetValueText()};
    case kColQuality: return {0, static_cast<double>(tag.GetQuality()), {}};
    case kColTimestamp: return {0, 0, tag.GetTimeText()};
    case kColModbusType: return {0, static_cast<double>(tag.ModbusType), {}};
    case kColModbusAddress: return {0, static_cast<double>(tag.ModbusAddr), {}};
    case kColUpdateCount: return {0, static_cast<double>(tag.GetChangeCount()), {}};
    default: return {0, 0, tag.Description};
    }
}

// Below 0 when a goes first in order 0.
int CompareKeys(const SortKey& a, const SortKey& b, KeyKind kind) {
    if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
    const bool byNumber = kind == kNumber || (kind == kAddress && a.rank == 0);
    // The larger number goes first: 5 against 3 gives -1.
    if (byNumber) return a.number == b.number ? 0 : (a.number > b.number ? -1 : 1);
    return a.text.compare(b.text);
}

}  // namespace

std::string TagCellText(const CTagItem& tag, int column) {
    switch (column) {
    case kColName: return tag.Name;
    case kColRegisterType: return tag.GetRegisterName();
    case kColAddress: return tag.GetAddressText();
    case kColDataType: return ShownDataType(tag);
    case kColValue: return tag.GetValueText();
    case kColQuality: return QualityText(tag.GetQuality());
    case kColTimestamp: return tag.GetTimeText();
    case kColModbusType: return ShownModbusType(tag);
    case kColModbusAddress: return tag.GetModbusAddrText();
    case kColUpdateCount: return std::to_string(static_cast<unsigned>(tag.GetChangeCount()));
    case kColDescription: return tag.Description;
    default: return {};
    }
}

void SortTags(std::vector<CTagItem*>& tags, int column, int order) {
    // An unknown column leaves the order as it was.
    if (column < 0 || column >= kTagColumnCount) return;
    std::vector<std::pair<SortKey, CTagItem*>> keyed;
    keyed.reserve(tags.size());
    for (CTagItem* tag : tags) keyed.emplace_back(KeyOf(*tag, column), tag);
    const KeyKind kind = KindOf(column);
    const int sign = order == 1 ? -1 : 1;
    std::stable_sort(keyed.begin(), keyed.end(), [kind, sign](const auto& a, const auto& b) {
        // Equal keys give false whatever the sign, so stable_sort keeps their earlier order in
        // both directions.
        return sign * CompareKeys(a.first, b.first, kind) < 0;
    });
    for (std::size_t i = 0; i < tags.size(); ++i) tags[i] = keyed[i].second;
}

}  // namespace velmora::tool
