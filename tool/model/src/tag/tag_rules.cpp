/*
 * Brings a tag's mask and scaling into line with its data type, changing the tag in place and
 * logging when a mask is cut or scaling dropped.
 */
#include <string>

#include "log/event_log.h"
#include "tag/tag_item.h"
#include "text/tool_strings.h"

namespace velmora::tool {
namespace {

constexpr uint32_t kWordMask = 0xFFFF;

void ApplyMaskRule(CTagItem& tag) {
    if (!tag.EnableSubAddr) {
        tag.SubAddress = 0;
        return;
    }
    switch (tag.DataType) {
    case kTypeWord:
    case kTypeShort:
        if (tag.SubAddress > kWordMask) {
            tag.SubAddress = kWordMask;
            LogEventFormat(kEventError, kStrMaskOverflow, {tag.GetFullName()});
        }
        break;
    case kTypeBoolean:
    case kTypeFloat:
    case kTypeDouble:
    case kTypeString:
    case kTypeTime:
        tag.EnableSubAddr = 0;
        tag.SubAddress = 0;
        break;
    default:
        break;  // DWord and Long take any 32-bit mask
    }
}

void ApplyScalingRule(CTagItem& tag) {
    if (!tag.EnableScaling || (tag.DataType != kTypeBoolean && !tag.EnableSubAddr)) return;
    tag.EnableScaling = 0;
    LogEventFormat(kEventError, kStrScaleError, {tag.GetFullName()});
}

}  // namespace

void CTagItem::ApplyConsistencyRules() {
    // The mask rule goes first because it can clear EnableSubAddr, which the scaling rule reads: a
    // Float with both set loses its mask but keeps its scaling.
    ApplyMaskRule(*this);
    ApplyScalingRule(*this);
}

}  // namespace velmora::tool
