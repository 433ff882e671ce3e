/*
 * Tests the event view with lines sent through LogEvent, from the test itself or from worker
 * threads. The fixture puts a view in a frame of its own and removes it by destroying that frame.
 * Lines reach the view some time after they are logged, so the tests pump events until the
 * expected lines are there and only then compare them. Tests of stored settings close the view
 * before they read the profile, or open a second view on it.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "common/profile_store.h"
#include "desktop_window.h"
#include "frame/command_ids.h"
#include "log/event_log.h"
#include "support/wx_test_app.h"
#include "temp_config_home.h"
#include "views/event_log_file.h"
#include "views/event_view.h"

namespace velmora::tool {
namespace {

using velmora::testing::PumpUntil;

// The leading :: is needed: inside velmora::tool, plain `testing` means the tool's own namespace
// from desktop_window.h, not GoogleTest's.
class EventViewTest : public ::testing::Test {
protected:
    void SetUp() override { OpenView(); }
    void OpenView() {
        m_host = new wxFrame(nullptr, wxID_ANY, "events", wxDefaultPosition, wxSize(600, 400));
        view = new CEventView(m_host);
        m_host->Show();
    }
    void TearDown() override { CloseView(); }

    // May run twice, since a test can close the view itself before TearDown does. Destroy only
    // schedules the deletion of a top-level window, so the pumping afterwards is what lets the
    // frame and its child view really go.
    void CloseView() {
        if (!m_host) return;
        m_host->Destroy();
        m_host = nullptr;
        view = nullptr;
        velmora::testing::PumpFor(std::chrono::milliseconds(50));
    }
    // True as soon as the view holds exactly this many lines, which does not prove that no more
    // will follow.
    bool WaitForLines(std::size_t count) {
        return PumpUntil([&] { return view->LineCount() == count; });
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < view->LineCount(); ++i) texts.push_back(view->Line(i).text);
        return texts;
    }

    // A member, so it exists before SetUp opens the view and lasts until after TearDown has closed
    // it.
    velmora::testing::TempConfigHome home;
    CEventView* view = nullptr;

private:
    wxFrame* m_host = nullptr;
};

TEST_F(EventViewTest, LinesFromSeveralThreadsKeepTheirOrderAndTheLast1024Stay) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) LogEvent(kEventInfo, std::to_string(t) + ":" + std::to_string(i));
        });
    for (std::thread& thread : threads) thread.join();
    ASSERT_TRUE(WaitForLines(CEventView::kMaxLines));
    // The four threads log 1600 lines, so the count may reach the limit while others are still on
    // their way. The extra time would let the list grow past the limit if it could.
    velmora::testing::PumpFor(std::chrono::milliseconds(250));
    EXPECT_EQ(view->LineCount(), CEventView::kMaxLines);
    EXPECT_EQ(view->GetItemCount(), static_cast<long>(CEventView::kMaxLines));

    // The oldest lines leave first, so what stays of each thread is the end of
    // its own sequence, without gaps.
    std::map<int, int> last;
    for (const std::string& text : Texts()) {
        const int thread = std::stoi(text.substr(0, text.find(':')));
        const int number = std::stoi(text.substr(text.find(':') + 1));
        if (last.count(thread)) {
            EXPECT_EQ(number, last[thread] + 1) << text;
        }
        last[thread] = number;
    }
    ASSERT_FALSE(last.empty());
    // 576 of the 1600 lines are dropped, more than one thread's 400, so a thread may have no line
    // left. Those that have one must end at 399.
    for (const auto& [thread, number] : last) EXPECT_EQ(number, kPerThread - 1) << "thread " << thread;
}

TEST_F(EventViewTest, AddingPastTheLimitDropsTheOldestLines) {
    // In two batches, so the list itself rolls over, not only the staging queue.
    for (int i = 0; i < 1000; ++i) LogEvent(kEventInfo, "line " + std::to_string(i));
    ASSERT_TRUE(WaitForLines(1000));
    for (int i = 1000; i < 1030; ++i) LogEvent(kEventInfo, "line " + std::to_string(i));
    // Waiting for the count would not do: it reaches 1024 after 24 of the 30 new lines. The last
    // text shows that the whole batch is in.
    ASSERT_TRUE(PumpUntil([&] { return view->Line(view->LineCount() - 1).text == "line 1029"; }));
    EXPECT_EQ(view->LineCount(), CEventView::kMaxLines);
    EXPECT_EQ(view->Line(0).text, "line 6");
    EXPECT_EQ(view->GetItemText(0, 2), "line 6");
}

TEST_F(EventViewTest, ErrorsOnlyDropsEveryOtherLevelAtOnce) {
    view->ToggleErrorsOnly();
    LogEvent(kEventInfo, "info");
    LogEvent(kEventError, "error");
    LogEvent(kEventFrameSent, "tx");
    LogEvent(kEventFrameReceived, "rx");
    ASSERT_TRUE(WaitForLines(1));
    // Dropped, not hidden: turning the filter off brings nothing back.
    view->ToggleErrorsOnly();
    LogEvent(kEventFrameSent, "tx after");
    // Five lines were logged in all; a count of 2 shows that the info, tx and rx lines from before
    // are gone for good.
    ASSERT_TRUE(WaitForLines(2));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"error", "tx after"}));
    EXPECT_EQ(view->Line(1).level, kEventFrameSent);
}

TEST_F(EventViewTest, ClearKeepsLinesStillWaitingForTheTimer) {
    LogEvent(kEventInfo, "shown");
    ASSERT_TRUE(WaitForLines(1));
    LogEvent(kEventInfo, "staged");
    // No events are pumped between logging and clearing, so "staged" has not reached the list yet.
    // Clearing empties the list but must leave that line to arrive later.
    view->ClearMessages();
    EXPECT_EQ(view->GetItemCount(), 0);
    ASSERT_TRUE(WaitForLines(1));
    EXPECT_EQ(Texts(), std::vector<std::string>{"staged"});
}

TEST_F(EventViewTest, SavedLogIsUtf16WithMarkAndReadsBack) {
    LogEvent(kEventInfo, "first");
    LogEvent(kEventError, "zweite Zeile, °C");
    ASSERT_TRUE(WaitForLines(2));
    const auto path = home.Path() / "events.log";
    ASSERT_TRUE(view->SaveLog(path));

    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);
    // The file ends in CR LF as two little-endian UTF-16 units. The explicit length 4 matters,
    // because the literal contains zero bytes that would otherwise end the string after "\r".
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4));

    const auto lines = ReadUtf16Lines(path);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u);
    const EventLine& second = view->Line(1);
    // A saved line is date, time and text joined by commas. The text is not quoted, so its own
    // comma stays as it is.
    EXPECT_EQ((*lines)[1], second.time.FormatDate() + "," + second.time.FormatTime(true) + ",zweite Zeile, °C");
    EXPECT_TRUE((*lines)[0].ends_with(",first"));
}

TEST_F(EventViewTest, ReadingRefusesFilesWithoutTheMark) {
    const auto path = home.Path() / "plain.log";
    std::ofstream(path) << "no mark\r\n";
    EXPECT_FALSE(ReadUtf16Lines(path));
    EXPECT_FALSE(ReadUtf16Lines(home.Path() / "missing.log"));
}

TEST_F(EventViewTest, FilterAndWidthsPersistInTheProfile) {
    view->ToggleErrorsOnly();
    view->SetColumnWidth(2, 333);
    // SetColumnWidth alone does not count as the user's choice, so the test sends the event that
    // ends a drag of column 2.
    wxListEvent dragged(wxEVT_LIST_COL_END_DRAG, view->GetId());  // the user's width
    dragged.SetEventObject(view);
    dragged.m_col = 2;
    view->ProcessWindowEvent(dragged);
    velmora::testing::PumpFor(std::chrono::milliseconds(50));
    CloseView();
    // The fallback 9 is neither on nor off, so a value that was never written cannot pass for a
    // stored one.
    EXPECT_EQ(ReadRegDword(kToolCompany, kToolApplication, "Event View", "Log Errors Only", 9), 1u);
    EXPECT_EQ(ReadRegDword(kToolCompany, kToolApplication, "Event View", "2", 0), 333u);

    auto* host = new wxFrame(nullptr, wxID_ANY, "again");
    auto* again = new CEventView(host);
    EXPECT_TRUE(again->ErrorsOnly());
    EXPECT_EQ(again->GetColumnWidth(2), 333);
    // The fixture does not know this second frame, so the test must see it gone itself. The weak
    // reference turns null when the frame is deleted.
    wxWeakRef<wxFrame> gone(host);
    host->Destroy();
    ASSERT_TRUE(PumpUntil([&gone] { return !gone; })) << "the view goes while its profile is there";
}

TEST_F(EventViewTest, AViewDestroyedAfterANewerOneLeavesTheNewerOneItsLines) {
    auto* olderHost = new wxFrame(nullptr, wxID_ANY, "older");
    new CEventView(olderHost);  // made after `view`: the sink for now
    CloseView();
    OpenView();  // the newer view
    // The order is the point: the older view goes last, when the newer one already receives the
    // lines, and its destruction must not cut that one off.
    olderHost->Destroy();
    velmora::testing::PumpFor(std::chrono::milliseconds(50));
    LogEvent(kEventInfo, "for the newer view");
    ASSERT_TRUE(WaitForLines(1));
    EXPECT_EQ(Texts(), std::vector<std::string>{"for the newer view"});
}

TEST_F(EventViewTest, WithoutAStoredWidthTheEventColumnTakesTheRestAndALanguageChangeRereadsTheWidths) {
    ASSERT_TRUE(PumpUntil([&] { return view->GetClientSize().x > 400; }));
    velmora::testing::PumpFor(std::chrono::milliseconds(100));
    // The width left over once the first two columns have theirs.
    const int rest = view->GetClientSize().x - view->GetColumnWidth(0) - view->GetColumnWidth(1);
    EXPECT_EQ(view->GetColumnWidth(2), rest);
    EXPECT_GT(view->GetColumnWidth(2), 120);

    WriteRegDword(kToolCompany, kToolApplication, "Event View", "0", 150);
    view->Relabel();  // what a language change does
    EXPECT_EQ(view->GetColumnWidth(0), 150);
    // Column 0 goes from 120 to 150, so the event column gives up those 30.
    EXPECT_EQ(view->GetColumnWidth(2), rest - 30) << "still the rest";
    CloseView();
    // 9999 comes back only if nothing is stored under "2".
    EXPECT_EQ(ReadRegDword(kToolCompany, kToolApplication, "Event View", "2", 9999), 9999u)
        << "a width the user never set is not stored";
}

TEST_F(EventViewTest, ItsMenuOffersTheFrameDisplay) {
    view->SetFocus();
    // The menu event is caught at the top-level window, and the mouse needs screen coordinates.
    // The pauses let the move arrive before the click, and the click before the wait for the menu
    // begins.
    const std::vector<int> shown = testing::ShownPopupMenu(*wxGetTopLevelParent(view), [&] {
        wxUIActionSimulator mouse;
        mouse.MouseMove(view->ClientToScreen(wxPoint(view->GetClientSize().x / 2, view->GetClientSize().y / 2)));
        velmora::testing::PumpFor(std::chrono::milliseconds(100));
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        velmora::testing::PumpFor(std::chrono::milliseconds(300));
    });
    EXPECT_EQ(shown, (std::vector<int>{ID_LOG_ERRORS_ONLY, ID_TAG_SHOW_FRAME}));
}

}  // namespace
}  // namespace velmora::tool
