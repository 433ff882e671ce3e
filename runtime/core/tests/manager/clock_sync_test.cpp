// Clock synchronisation of the drivers and the clock text of the administration
// methods, with a recording host in place of the real clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/xml_document.h"
#include "host/recording_host_admin.h"
#include "manager/clock_text.h"
#include "manager_fixture.h"

namespace velmora::test {
namespace {

// One channel without devices is enough, since a clock synchronisation is a call to the driver and
// needs no tags.
std::string Driver(const std::string& name, const std::string& plugin) {
    return DriverXml(name, plugin, 500, ChannelXml("10.0.0.1", ""));
}

// The document as the XML kit writes it, whatever the layout of the text.
std::string Reformatted(const std::string& xml) {
    // Parsing and writing again brings both sides of a comparison to one layout, so only
    // differences in content remain.
    CXmlDocument doc;
    EXPECT_TRUE(doc.SetText(xml));
    return doc.GetText();
}

// Leaves out the other calls the plug-in records, such as those from loading and starting.
std::vector<std::string> ClockCalls(const FakePluginControl& plugin) {
    return plugin.CallsStartingWith({"ClockSynchronization"});
}

TEST(ClockText, ValidDatesAndTimes) {
    // The month may be written with one digit. February 29 is valid here because 2024 is a leap
    // year.
    const auto when = ParseClockText("2024-2-29 13:04:05");
    ASSERT_TRUE(when);
    EXPECT_EQ(when->year, 2024);
    EXPECT_EQ(when->month, 2);
    EXPECT_EQ(when->day, 29);
    EXPECT_EQ(when->hour, 13);
    EXPECT_EQ(when->minute, 4);
    EXPECT_EQ(when->second, 5);
    // 2000 is a leap year because it divides by 400; 1900 does not, so its February 29 is among
    // the refused texts below.
    EXPECT_TRUE(ParseClockText("2000-02-29 23:59:59"));
    EXPECT_TRUE(ParseClockText("2024-01-02 03:04:05.250"));  // a fraction after the seconds is not read
}

TEST(ClockText, TextsThatAreNoDateAndTime) {
    // The calendar is checked as well as the form: April 31, hour 24 and second 60 are refused. So
    // are signs, a leading or doubled blank, a five-digit year and anything but digits in the
    // fraction.
    for (const char* text : {"", "garbage", "2024-01-02", "2024-01-02 03:04", "2023-02-29 10:00:00",
                             "1900-02-29 10:00:00", "2024-13-01 00:00:00", "2024-00-10 00:00:00",
                             "2024-04-31 00:00:00", "2024-01-01 24:00:00", "2024-01-01 12:60:00",
                             "2024-01-01 12:00:60", "-5-01-01 00:00:00", "2026-01-01 00:00:00 extra",
                             " 2026-01-01 00:00:00", "2026-01-01  00:00:00", "2026-+1-01 00:00:00",
                             "2026-01-01 00:00:00.5x", "20260-01-01 00:00:00"}) {
        EXPECT_FALSE(ParseClockText(text)) << text;
    }
}

// Sunday counts as 0, so Saturday 2000-01-01 gives 6. In the British calendar change 1752-09-02
// was followed directly by 1752-09-14, hence Wednesday 3 and then Thursday 4; earlier dates are
// reckoned in the Julian calendar.
TEST(ClockText, DayOfWeekAcrossTheCalendarChange) {
    struct Case {
        int year, month, day, dayOfWeek;
    };
    for (const Case& c : {Case{2024, 2, 29, 4}, Case{2000, 1, 1, 6}, Case{1970, 1, 1, 4}, Case{1752, 9, 14, 4},
                          Case{1752, 9, 2, 3}, Case{1600, 1, 1, 2} /* Julian */}) {
        EXPECT_EQ(DayOfWeek(c.year, c.month, c.day), c.dayOfWeek) << c.year << "-" << c.month << "-" << c.day;
    }
}

using ClockSync = ManagerTest;

TEST_F(ClockSync, EveryDriverWithTheEntryPointIsCalled) {
    Load(ProjectXml(port, "", Driver("A", "fakebatch")));
    // The arguments are the interval, year, month, day of the week, day, hour, minute and second.
    // The 4 before the 29 is the weekday, Thursday.
    EXPECT_EQ(Manager().SyncClocks(60, 2024, 2, 4, 29, 13, 4, 5), 1);
    EXPECT_EQ(ClockCalls(Batch()), std::vector<std::string>{"ClockSynchronization 60 2024 2 4 29 13 4 5"});
}

TEST_F(ClockSync, ADriverWithoutTheEntryPointAnswersZeroWithoutACall) {
    Load(ProjectXml(port, "", Driver("A", "fakeplain")));
    EXPECT_EQ(Manager().SyncClocks(60, 2024, 2, 4, 29, 13, 4, 5), 0);
    EXPECT_TRUE(ClockCalls(Batch()).empty());
    EXPECT_TRUE(ClockCalls(Plain()).empty());

    Load(ProjectXml(port, "", Driver("A", "fakeplain") + Driver("B", "fakebatch")));
    // One driver without the entry point turns the whole answer to 0, even though the other driver
    // was called.
    EXPECT_EQ(Manager().SyncClocks(60, 2024, 2, 4, 29, 13, 4, 5), 0);
    EXPECT_EQ(ClockCalls(Batch()).size(), 1u);  // the others are still called
}

// The recording host is installed before the project is loaded and the manager started, so nothing
// here can set the real clock. The manager has to be running because queued synchronisations are
// carried out only then, and it is stopped before the base fixture is taken down.
class SystemTimeText : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        SetHostAdmin(host);
        Load(ProjectXml(port, "GatewayIP=\"10.1.2.3\" UpdateInterval=\"5\" MultiDev=\"1\"",
                        Driver("A", "fakebatch")));
        Manager().Start();
    }
    void TearDown() override {
        Manager().Stop();
        ManagerTest::TearDown();
    }

    // Queues a synchronisation of its own and waits for it: every one queued
    // before it has run by then. Answers the calls seen before it.
    std::vector<std::string> ClockCallsBeforeMarker() {
        // This works because the queue runs in order: once the marker is the last call seen,
        // earlier entries are done. It lets a test prove that nothing was queued without waiting a
        // fixed time.
        Manager().QueueClockSync(99, LocalDateTime{2001, 1, 1, 0, 0, 0});
        // The queued value has no weekday; the manager works it out. 2001-01-01 was a Monday, so
        // the third number after the interval is 1.
        const std::string marker = "ClockSynchronization 99 2001 1 1 1 0 0 0";
        EXPECT_TRUE(PollUntil([&] { return !ClockCalls(Batch()).empty() && ClockCalls(Batch()).back() == marker; }));
        std::vector<std::string> calls = ClockCalls(Batch());
        // The marker itself is taken off, leaving only the calls under test.
        if (!calls.empty()) calls.pop_back();
        return calls;
    }

    std::shared_ptr<CRecordingHostAdmin> host = std::make_shared<CRecordingHostAdmin>();
};

TEST_F(SystemTimeText, AValidTextSetsTheClockQueuesASyncAndWritesTheInterval) {
    // Read before the call, since setting the time rewrites the project file.
    const std::string before = ReadProjectFile();
    Manager().SetSystemTimeText(30, "2024-02-29 13:04:05");
    EXPECT_EQ(host->Actions(), std::vector<std::string>{"SetLocalTime 2024-02-29 13:04:05"});
    EXPECT_EQ(Manager().Settings().UpdateInterval, 30);
    EXPECT_EQ(ClockCallsBeforeMarker(), std::vector<std::string>{"ClockSynchronization 30 2024 2 4 29 13 4 5"});

    std::string expected = before;
    // 18 is the length of UpdateInterval="5", quotes included: 14 letters, the equals sign and
    // three characters for the value.
    expected.replace(expected.find("UpdateInterval=\"5\""), 18, "UpdateInterval=\"30\"");
    EXPECT_EQ(Reformatted(ReadProjectFile()), Reformatted(expected));  // nothing else of the file changes
}

TEST_F(SystemTimeText, AnInvalidTextNeverSetsTheClockButTheIntervalIsStoredAndWritten) {
    for (const char* text : {"2023-02-29 10:00:00", "not a time", ""}) {
        // The interval is handled apart from the text: it is stored and written although the clock
        // is not set and no synchronisation is queued.
        Manager().SetSystemTimeText(45, text);
        EXPECT_TRUE(host->Actions().empty()) << text;
        EXPECT_EQ(Manager().Settings().UpdateInterval, 45);
        EXPECT_NE(ReadProjectFile().find("UpdateInterval=\"45\""), std::string::npos);
        EXPECT_TRUE(ClockCallsBeforeMarker().empty()) << "a sync with a date that does not exist";
        // The marker of this turn would otherwise still be the last call in the next one, so the
        // wait would end at once and the old marker would count as an earlier call.
        Batch().ClearCalls();
    }
    EXPECT_TRUE(HasLogLine("The clock was not set: \"not a time\" is not a valid date and time"));
}

TEST_F(SystemTimeText, IntervalZeroSetsTheClockWritesZeroAndQueuesNothing) {
    // Interval zero switches off only the synchronisation of the drivers; the clock is still set
    // and the zero is written to the project.
    Manager().SetSystemTimeText(0, "2024-01-02 03:04:05");
    EXPECT_EQ(host->Actions(), std::vector<std::string>{"SetLocalTime 2024-01-02 03:04:05"});
    EXPECT_EQ(Manager().Settings().UpdateInterval, 0);
    EXPECT_NE(ReadProjectFile().find("UpdateInterval=\"0\""), std::string::npos);
    EXPECT_TRUE(ClockCallsBeforeMarker().empty());
}

}  // namespace
}  // namespace velmora::test
