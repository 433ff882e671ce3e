/*
 * Clicks the column headings of the tag view and checks the row order, the kept selection and the
 * remembered settings. One fixture helper fills a device with varied tags; the other walks
 * neighbouring rows and compares them by the rule of their column. Tests that need tags add them
 * before they select the device. The sort direction outlasts a change of column, so what a click
 * gives depends on the clicks before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <set>

#include "tag_view_fixture.h"
#include "views/tag_columns.h"

namespace velmora::tool::testing {
namespace {

// Reads the leading number of a text without regard to locale. Empty text, or text that does not
// start with a number, leaves the initial 0, so such cells compare as 0.
double Number(const std::string& text) {
    double number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

class TagViewSortTest : public TagViewTest {
protected:
    // Tags that differ in every column, with ties, register addresses of
    // every kind (plain numbers, bit-masked numbers, texts) and live values.
    void FillDevice(int count) {
        for (int i = 0; i < count; ++i) {
            const int kind = i % 5;
            std::string address = kind == 4 ? "R" + std::to_string(i % 97) : std::to_string((i * 7919) % 5000);
            // 31 shares no factor with 10000, so with that count each tag gets its own name, in
            // shuffled order.
            CTagItem& tag = AddTag(*device, "Tag" + std::to_string((i * 31) % count), kind % 4 == 0 ? 0 : 3, address,
                                   kTypeBoolean + i % 7, i % 4, 1 + (i * 13) % 9000);
            tag.Description = "d" + std::to_string(i % 113);
            if (kind == 3 && tag.DataType == kTypeWord) {
                tag.EnableSubAddr = 1;
                tag.SubAddress = 1u << (i % 16);
            }
            // None to three updates, the first and third bad, the second good. Tag 7 gets 7 % 4 =
            // 3 of them: "7" bad, "8" good, "9" bad. The seconds stay within 10 to 49, so
            // timestamps sort correctly as text.
            for (int change = 0; change < i % 4; ++change) {
                tag.SetValue(std::to_string(i % 50 + change), change % 2 ? kToolQualityGood : kToolQualityBad,
                             "2026-12-16 10:00:" + std::to_string(10 + i % 40));
            }
        }
    }

    // Whether consecutive rows of the column keep the order a user sees:
    // texts ascending, numbers larger first, numeric register addresses
    // before the others; order 1 the other way round.
    ::testing::AssertionResult RowsInOrder(int column, int order) {
        const long rows = view->GetItemCount();
        for (long row = 1; row < rows; ++row) {
            long first = row - 1, second = row;
            // Swapping the pair lets one set of rules serve both directions. The rules accept
            // equality, so tied rows may stand in any order.
            if (order == 1) std::swap(first, second);
            const CTagItem& a = *view->ShownTag(static_cast<std::size_t>(first));
            const CTagItem& b = *view->ShownTag(static_cast<std::size_t>(second));
            const std::string ta = Cell(first, column), tb = Cell(second, column);
            bool inOrder = true;
            switch (column) {
            case kColName:
            case kColValue:
            case kColTimestamp:
            case kColDescription: inOrder = ta <= tb; break;
            case kColAddress: {
                const bool na = CTagItem::IsDigitText(a.Address), nb = CTagItem::IsDigitText(b.Address);
                // The tag's Address decides whether it counts as numeric, while the number is read
                // from the cell text. 10 comes before 9 and both before R5; among texts R10
                // precedes R9.
                if (na != nb) inOrder = na;
                else inOrder = na ? Number(ta) >= Number(tb) : a.Address <= b.Address;
                break;
            }
            // From here to the Modbus type the tag's stored codes are compared, not the names in
            // the cells.
            case kColRegisterType: inOrder = a.RegisterID >= b.RegisterID; break;
            case kColDataType: inOrder = a.DataType >= b.DataType; break;
            case kColQuality: inOrder = a.GetQuality() >= b.GetQuality(); break;
            case kColModbusType: inOrder = a.ModbusType >= b.ModbusType; break;
            default: inOrder = Number(ta) >= Number(tb); break;
            }
            if (!inOrder) {
                return ::testing::AssertionFailure()
                       << "column " << column << " order " << order << ": row " << row - 1 << " '" << Cell(row - 1, column)
                       << "' before '" << Cell(row, column) << "'";
            }
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(TagViewSortTest, EveryColumnSortsBothWaysOnTenThousandTagsAndKeepsEveryTag) {
    FillDevice(10000);
    doc->SelectNode(device);
    ASSERT_EQ(view->GetItemCount(), 10000);
    const std::vector<std::string> names = ShownNames();
    const std::multiset<std::string> all(names.begin(), names.end());
    for (int column = 0; column < kTagColumnCount; ++column) {
        view->ClickColumn(column);
        // A newly clicked column keeps the previous direction. After the first pass that is 1, so
        // a second click is needed to get back to 0.
        if (view->SortOrder() != 0) view->ClickColumn(column);
        EXPECT_TRUE(RowsInOrder(column, 0));
        view->ClickColumn(column);
        ASSERT_EQ(view->SortOrder(), 1);
        EXPECT_TRUE(RowsInOrder(column, 1));
        const std::vector<std::string> now = ShownNames();
        // The order checks alone would miss a tag that vanished or appeared twice; the multiset
        // ignores order but counts repeats.
        EXPECT_EQ(std::multiset<std::string>(now.begin(), now.end()), all);
    }
}

TEST_F(TagViewSortTest, FirstClickOrdersAsUsersExpectAndTheSecondReverses) {
    CTagItem& busy = AddWord(*device, "b", "9", 1);
    AddWord(*device, "a", "10", 2);
    AddWord(*device, "c", "X1", 3);
    for (int i = 0; i < 3; ++i) busy.SetValue(std::to_string(i), kToolQualityGood, "");
    doc->SelectNode(device);

    view->ClickColumn(kColAddress);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"a", "b", "c"}));  // 10, 9, then the text
    view->ClickColumn(kColUpdateCount);
    EXPECT_EQ(view->ShownTag(0), &busy);
    view->ClickColumn(kColUpdateCount);
    EXPECT_EQ(view->ShownTag(2), &busy);
    view->ClickColumn(kColName);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"c", "b", "a"}));  // the order stays reversed
    view->ClickColumn(kColName);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TagViewSortTest, SortKeepsTheSelectedTagsSelectedAndTheFocusedOneInView) {
    for (int i = 0; i < 300; ++i) AddWord(*device, "T" + std::to_string(1000 + i), std::to_string(i), i + 1);
    doc->SelectNode(device);
    view->ClickColumn(kColName);
    // Kept as pointers because the row numbers change: among 300 rows the reversal moves row 2 to
    // 297, 5 to 294 and 7 to 292, so the last chosen tag comes first.
    const std::vector<CTagItem*> chosen = {view->ShownTag(2), view->ShownTag(5), view->ShownTag(7)};
    for (long row : {2L, 5L, 7L}) view->SelectRow(row);
    view->SetItemState(7, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);

    view->ClickColumn(kColName);  // reversed: the chosen tags now sit near the end

    EXPECT_EQ(view->SelectedTags(), (std::vector<CTagItem*>{chosen[2], chosen[1], chosen[0]}));
    const long focused = view->GetFocusedItem();
    ASSERT_GE(focused, 0);
    EXPECT_EQ(view->ShownTag(static_cast<std::size_t>(focused)), chosen[2]);
    EXPECT_GE(focused, view->GetTopItem());
    // GetCountPerPage counts whole rows; the extra 1 admits a last row that is only partly
    // visible.
    EXPECT_LT(focused, view->GetTopItem() + view->GetCountPerPage() + 1);
}

TEST_F(TagViewSortTest, SortChoiceAndColumnWidthsComeBackWithTheNextView) {
    doc->SelectNode(device);
    view->ClickColumn(kColModbusAddress);
    view->ClickColumn(kColModbusAddress);
    view->SetColumnWidth(kColDescription, 210);
    CloseView();

    auto* host = new wxFrame(nullptr, wxID_ANY, "again");
    // The second view gets just a new parent and the same document, and has to find the earlier
    // choice itself. Destroying the parent destroys it too.
    CTagView* again = new CTagView(host, *doc);
    EXPECT_EQ(again->SortColumn(), kColModbusAddress);
    EXPECT_EQ(again->SortOrder(), 1);
    EXPECT_EQ(again->GetColumnWidth(kColDescription), 210);
    host->Destroy();
}

}  // namespace
}  // namespace velmora::tool::testing
