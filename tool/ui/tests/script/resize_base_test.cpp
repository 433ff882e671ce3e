// The resizable dialog base: anchors follow the dialog's size, splitters move
// the edges of their controls and keep 20 pixels of each.
#include <gtest/gtest.h>

#include <wx/panel.h>

#include "script/dlg_resize_base.h"
#include "ui_fixture.h"

namespace velmora::tool::testing {
namespace {

// Each case feeds the same growth, 30 wider and 40 taller, to one pair of modes. A move mode
// shifts both edges of its axis, a size mode just the right or bottom edge: kMoveRight turns
// 10..110 into 40..140, kSizeWidth turns it into 10..140.
TEST(AnchorRules, MoveAndSizeModesOfEachAxis) {
    const LayoutRect stored{10, 20, 110, 70};
    const struct {
        int move;
        int size;
        LayoutRect expected;
    } cases[] = {
        {kMoveNone, kSizeNone, {10, 20, 110, 70}},
        {kMoveRightBottom, kSizeNone, {40, 60, 140, 110}},
        {kMoveBottom, kSizeNone, {10, 60, 110, 110}},
        {kMoveRight, kSizeNone, {40, 20, 140, 70}},
        {kMoveNone, kSizeWidth, {10, 20, 140, 70}},
        {kMoveNone, kSizeHeight, {10, 20, 110, 110}},
        {kMoveNone, kSizeBoth, {10, 20, 140, 110}},
        {kMoveRight, kSizeHeight, {40, 20, 140, 110}},        // follows the right edge, stretches down
        {kMoveRightBottom, kSizeWidth, {10, 60, 140, 110}},  // stretching wins over moving on its axis
        {kMoveBottom, kSizeBoth, {10, 20, 140, 110}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnchoredRect(stored, c.move, c.size, 30, 40), c.expected) << c.move << "," << c.size;
    }
}

TEST(AnchorRules, AShrunkStretchedControlKeepsOnePixel) {
    const LayoutRect stored{10, 20, 110, 70};
    // The right edge would land at 110 - 500 = -390, left of the control, so it is held one pixel
    // past the fixed edge, at 11, and the bottom likewise at 21.
    EXPECT_EQ(AnchoredRect(stored, kMoveNone, kSizeBoth, -500, -500), (LayoutRect{10, 20, 11, 21}));
    // 110 - 100 falls exactly on the left edge, and that zero width is raised to 1 as well. The
    // height stays at 50 because kSizeWidth ignores the vertical loss.
    EXPECT_EQ(AnchoredRect(stored, kMoveNone, kSizeWidth, -100, -100), (LayoutRect{10, 20, 11, 70}));
    // A moving control may leave the dialog; it keeps its size.
    EXPECT_EQ(AnchoredRect(stored, kMoveRightBottom, kSizeNone, -200, 0), (LayoutRect{-190, 20, -90, 70}));
}

TEST(SplitterRules, BarsAndTheirLimits) {
    const LayoutRect left{10, 10, 100, 200};
    const LayoutRect right{106, 30, 300, 180};
    // The bar fills the gap between the facing edges, 100 to 106, and runs along both controls,
    // from the smaller top, 10, to the larger bottom, 200.
    EXPECT_EQ(SplitterBar(kColumnSplitter, left, right), (LayoutRect{100, 10, 106, 200}));
    const LayoutRect upper{10, 10, 200, 100};
    const LayoutRect lower{0, 106, 180, 300};
    EXPECT_EQ(SplitterBar(kRowSplitter, upper, lower), (LayoutRect{0, 100, 200, 106}));

    // The left control is 90 wide and keeps 20, so the bar can go back by 70; the right one is 194
    // wide, which lets it go forward by 174.
    const struct {
        int wanted;
        int given;
    } cases[] = {{-500, -70}, {-70, -70}, {15, 15}, {174, 174}, {500, 174}};
    for (const auto& c : cases) EXPECT_EQ(LimitSplitterOffset(kColumnSplitter, left, right, c.wanted), c.given);
    EXPECT_EQ(LimitSplitterOffset(kRowSplitter, upper, lower, -500), -70);
    EXPECT_EQ(LimitSplitterOffset(kRowSplitter, upper, lower, 500), 174);
}

// Two panels side by side with a splitter, a panel below the right one, and
// a button in the bottom-right corner.
class CTestResizeDialog : public CDlgReSizeBase {
public:
    CTestResizeDialog() : CDlgReSizeBase(nullptr, wxID_ANY, "resize") {
        SetClientSize(400, 300);
        // The 6-pixel gaps between these panels become the bars: x 110 to 116 beside the left one,
        // y 160 to 166 between the two on the right.
        left = new wxPanel(this, wxID_ANY, wxPoint(10, 10), wxSize(100, 200));
        right = new wxPanel(this, wxID_ANY, wxPoint(116, 10), wxSize(274, 150));
        below = new wxPanel(this, wxID_ANY, wxPoint(116, 166), wxSize(274, 44));
        button = new wxPanel(this, wxID_ANY, wxPoint(330, 260), wxSize(60, 30));
        InitResizeBase();
        AddAnchor(left, kMoveNone, kSizeHeight);
        AddAnchor(right, kMoveNone, kSizeWidth);
        AddAnchor(below, kMoveNone, kSizeBoth);
        AddAnchor(button, kMoveRightBottom, kSizeNone);
        AddColumnSplitter(left, right);
        AddColumnSplitter(left, below);
        AddRowSplitter(right, below);
    }

    void Mouse(wxEventType type, int x, int y) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(this);
        // ProcessEvent runs the handlers before it returns, so the new layout can be read at once.
        GetEventHandler()->ProcessEvent(event);
    }
    void Drag(int fromX, int fromY, int toX, int toY) {
        Mouse(wxEVT_LEFT_DOWN, fromX, fromY);
        Mouse(wxEVT_MOTION, toX, toY);
        Mouse(wxEVT_LEFT_UP, toX, toY);
    }
    void Resize(int width, int height) {
        SetClientSize(width, height);
        // Called directly, so the layout does not hinge on when a size event arrives.
        RepositionControls();
    }

    wxPanel* left;
    wxPanel* right;
    wxPanel* below;
    wxPanel* button;
};

using ResizeBaseTest = UiTest;

TEST_F(ResizeBaseTest, ControlsFollowTheDialogsSize) {
    // Made with new because Destroy() deletes the window itself.
    auto* dialog = new CTestResizeDialog;
    dialog->Resize(500, 380);
    EXPECT_EQ(dialog->left->GetRect(), wxRect(10, 10, 100, 280));
    EXPECT_EQ(dialog->right->GetRect(), wxRect(116, 10, 374, 150));
    EXPECT_EQ(dialog->below->GetRect(), wxRect(116, 166, 374, 124));
    EXPECT_EQ(dialog->button->GetRect(), wxRect(430, 340, 60, 30));
    dialog->Resize(100, 100);  // smaller than at the start
    // 274 - 300 and 44 - 200 are both below zero, so each side stops at one pixel.
    EXPECT_EQ(dialog->below->GetRect(), wxRect(116, 166, 1, 1));
    dialog->Destroy();
}

TEST_F(ResizeBaseTest, AColumnDragMovesEveryControlOnTheBarAndStopsTwentyPixelsIn) {
    auto* dialog = new CTestResizeDialog;
    dialog->Drag(113, 100, 163, 100);  // the bar's middle is 113
    // The left panel belongs to both column bars under the mouse, yet must grow once: 100 + 50 =
    // 150, not 200.
    EXPECT_EQ(dialog->left->GetRect(), wxRect(10, 10, 150, 200));
    EXPECT_EQ(dialog->right->GetRect(), wxRect(166, 10, 224, 150));
    EXPECT_EQ(dialog->below->GetRect(), wxRect(166, 166, 224, 44));

    dialog->Drag(163, 100, -400, 100);  // far to the left
    // The 150 pixels shrink to 20, which puts the edge at 30; the 6-pixel bar follows, so the
    // right panel starts at 36.
    EXPECT_EQ(dialog->left->GetRect().GetWidth(), 20);
    EXPECT_EQ(dialog->right->GetRect().GetLeft(), 36);

    // A click beside every bar drags nothing.
    const wxRect before = dialog->left->GetRect();
    dialog->Drag(300, 250, 200, 250);
    EXPECT_EQ(dialog->left->GetRect(), before);
    dialog->Destroy();
}

TEST_F(ResizeBaseTest, ALaterResizeKeepsTheDraggedSplit) {
    auto* dialog = new CTestResizeDialog;
    dialog->Drag(200, 163, 200, 123);  // the row bar up by 40
    EXPECT_EQ(dialog->right->GetRect(), wxRect(116, 10, 274, 110));
    EXPECT_EQ(dialog->below->GetRect(), wxRect(116, 126, 274, 84));
    dialog->Resize(450, 350);
    // The growth of 50 is added to the dragged layout. Without the drag being stored, the height
    // would jump back from 110 to 150.
    EXPECT_EQ(dialog->right->GetRect(), wxRect(116, 10, 324, 110));
    EXPECT_EQ(dialog->below->GetRect(), wxRect(116, 126, 324, 134));
    dialog->Destroy();
}

}  // namespace
}  // namespace velmora::tool::testing
