/*
 * Does the geometry of resizable dialogs as pure arithmetic on LayoutRect values, with no state
 * between calls. AnchoredRect always works from the stored rectangle and passes each axis to
 * Follow separately. The two splitter functions take the neighbouring controls and use the
 * splitter kind to pick the axis.
 */
#include "script/resize_layout.h"

#include <algorithm>

namespace velmora::tool {

namespace {

constexpr int kSplitterMargin = 20;

// One axis: the low and high edge of a control.
void Follow(int& low, int& high, bool stretches, bool moves, int delta) {
    // Stretching wins over moving when both are asked for, so the low edge stays.
    if (stretches) {
        high += delta;
        // Edges 10 and 50 with delta -60 give high = -10, which becomes 11.
        if (high <= low) high = low + 1;
    } else if (moves) {
        low += delta;
        high += delta;
    }
}

}  // namespace

LayoutRect AnchoredRect(const LayoutRect& stored, int moveMode, int sizeMode, int dx, int dy) {
    LayoutRect rect = stored;
    Follow(rect.left, rect.right, sizeMode == kSizeWidth || sizeMode == kSizeBoth,
           moveMode == kMoveRightBottom || moveMode == kMoveRight, dx);
    Follow(rect.top, rect.bottom, sizeMode == kSizeHeight || sizeMode == kSizeBoth,
           moveMode == kMoveRightBottom || moveMode == kMoveBottom, dy);
    return rect;
}

LayoutRect SplitterBar(int kind, const LayoutRect& first, const LayoutRect& second) {
    if (kind == kColumnSplitter) {
        return {first.right, std::min(first.top, second.top), second.left, std::max(first.bottom, second.bottom)};
    }
    return {std::min(first.left, second.left), first.bottom, std::max(first.right, second.right), second.top};
}

int LimitSplitterOffset(int kind, const LayoutRect& first, const LayoutRect& second, int wanted) {
    // A first control from 0 to 100 and a second from 105 to 200 allow offsets from -80 to 75.
    const int low = kind == kColumnSplitter ? first.left + kSplitterMargin - first.right
                                            : first.top + kSplitterMargin - first.bottom;
    const int high = kind == kColumnSplitter ? second.right - kSplitterMargin - second.left
                                             : second.bottom - kSplitterMargin - second.top;
    // Two controls too small for their margins leave no range, and std::clamp requires low <=
    // high.
    if (low > high) return 0;
    return std::clamp(wanted, low, high);
}

}  // namespace velmora::tool
