#pragma once
// The rules of the resizable dialogs, on plain rectangles: where an anchored
// control goes when the dialog grows by dx and dy, where a splitter bar lies
// between two controls and how far a drag may move it.
#include <optional>

namespace velmora::tool {

struct LayoutRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const LayoutRect&) const = default;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

enum AnchorMove : int { kMoveNone = 0, kMoveRightBottom = 1, kMoveBottom = 2, kMoveRight = 3 };
enum AnchorSize : int { kSizeNone = 0, kSizeWidth = 1, kSizeHeight = 2, kSizeBoth = 3 };
enum SplitterKind : int { kColumnSplitter = 0, kRowSplitter = 1 };

// The control's rectangle for a dialog dx wider and dy higher than at its
// start; a stretched control keeps at least one pixel of width and height.
LayoutRect AnchoredRect(const LayoutRect& stored, int moveMode, int sizeMode, int dx, int dy);

// The bar between two controls: for a column splitter the gap from the left
// control's right edge to the right control's left edge, from the higher top
// to the lower bottom; for a row splitter the gap from the upper control's
// bottom to the lower control's top, from the left-most left to the
// right-most right.
LayoutRect SplitterBar(int kind, const LayoutRect& first, const LayoutRect& second);

// The wanted offset of a drag limited so that the bar stays 20 pixels inside
// both controls (left or upper control: from its left or top edge; right or
// lower control: from its right or bottom edge).
int LimitSplitterOffset(int kind, const LayoutRect& first, const LayoutRect& second, int wanted);

}  // namespace velmora::tool
