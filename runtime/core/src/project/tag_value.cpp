/*
 * Copies, compares and clears value records while keeping a String's heap text owned by one
 * record. The writers first release the old text through ReleaseText, which reads the type to know
 * whether there is one, so the type may change only afterwards.
 */
#include "project/tag_value.h"

#include <cstring>

namespace velmora {
namespace {

char* DuplicateText(std::string_view text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void ReleaseText(TagValue& target) {
    if (target.type == kTypeString) delete[] target.value.text;
    target.value.raw = 0;
}

}  // namespace

void CopyTagValue(TagValue& target, const TagValue& source) {
    // A self-copy would release the text before duplicating it.
    if (&target == &source) return;
    ReleaseText(target);
    target.type = source.type;
    switch (source.type) {
    case kTypeBoolean:
    case kTypeWord:
    case kTypeShort:
    case kTypeDWord:
    case kTypeLong:
    case kTypeFloat:
    case kTypeDouble:
        target.value.raw = source.value.raw;
        break;
    case kTypeString:
        target.value.text = source.value.text ? DuplicateText(source.value.text) : nullptr;
        break;
    // An unknown type is taken over with the value left at 0 by ReleaseText.
    default:
        break;
    }
}

bool TagValuesEqual(const TagValue& a, const TagValue& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
    case kTypeBoolean:
        return a.value.boolean == b.value.boolean;
    case kTypeWord:
    case kTypeShort:
        return a.value.word == b.value.word;
    case kTypeDWord:
    case kTypeLong:
    case kTypeFloat:
        // Compared as bits, 0.0 and -0.0 differ.
        return a.value.dword == b.value.dword;
    case kTypeDouble:
        return a.value.raw == b.value.raw;
    case kTypeString:
        return a.value.text && b.value.text && std::strcmp(a.value.text, b.value.text) == 0;
    default:
        return false;
    }
}

void ClearTagValue(TagValue& target) { ReleaseText(target); }

std::string_view TagValueText(const TagValue& source) {
    if (source.type != kTypeString || !source.value.text) return {};
    return source.value.text;
}

void SetTagValueText(TagValue& target, std::string_view text) {
    ReleaseText(target);
    target.type = kTypeString;
    // Empty text still gets its own one-byte allocation, so it equals another empty text, unlike a
    // null one.
    target.value.text = DuplicateText(text);
}

}  // namespace velmora
