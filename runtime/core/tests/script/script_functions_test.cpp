// The native script functions against a recording host.
#include <gtest/gtest.h>

#include "common/run_log.h"
#include "script_run_support.h"

namespace velmora {
namespace {

using testing::DeviceTag;
using testing::FakeScriptClock;
using testing::FakeScriptHost;
using testing::MemoryTag;
using testing::RunScriptOnce;
using Call = FakeScriptHost::Call;

// Type numbers used for the tags in these tests.
enum { kBoolean = 1, kWord = 2, kShort = 3, kDWord = 4, kLong = 5, kFloat = 6, kString = 8 };

// Runs each script to its end on a recording host. Scripts hand back their result through the text
// tag "out", and the clock stands at 13:05:09.042 so that time texts can be compared exactly.
class ScriptFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.AddTag("out", MemoryTag(kString, ""));
        clock.Set(testing::TodayAt(13, 5, 9, 42));
    }
    // Runs the text; the value the script left in the tag "out".
    std::string Out(const std::string& text) {
        const auto result = RunScriptOnce(text, host, clock);
        EXPECT_TRUE(result.finished);
        EXPECT_TRUE(result.ok) << text << "\n" << result.errors;
        return host.Value("out");
    }
    // True if the run was cut short without any error text. This tells a run ended by a native
    // function from one that failed with a script exception, which would report a message.
    bool RunEnds(const std::string& text) {
        const auto result = RunScriptOnce(text, host, clock);
        EXPECT_TRUE(result.finished);
        EXPECT_EQ("", result.errors) << "ended without an exception";
        return !result.ok;
    }

    FakeScriptHost host;
    FakeScriptClock clock;
};

TEST_F(ScriptFunctionsTest, AllFunctionsOnGlobalAndWindow) {
    const char* names[] = {"SetTagValue", "GetTagQuality", "OutputDebugString", "alert", "Sleep", "setInterval",
                           "setTimeout", "clearInterval", "clearTimeout", "WriteToTag", "ReadFromTag", "SaveToDB",
                           "GetDayStr", "GetTimeStr", "MoveValue", "GetTagBCD", "GetTagBCDR"};
    std::string script = "var n = 0;";
    for (const char* name : names) {
        script += std::string("if (typeof ") + name + " == 'function' && typeof window." + name + " == 'function') n++;";
    }
    script += "window.SetTagValue('out', n + ':' + Object.keys(this).indexOf('window'));";
    // All 17 names must be functions both on the global object and on window. The 0 after the
    // colon means that window is the first enumerable key of the global object.
    EXPECT_EQ("17:0", Out(script));
}

TEST_F(ScriptFunctionsTest, WrongArgumentCountEndsTheRun) {
    host.AddTag("w", MemoryTag(kWord, "1"));
    // Besides wrong counts the list holds calls with the right count that end the run as well: an
    // unknown tag for GetTagQuality and SetTagValue, and a text tag for GetTagBCD.
    const char* calls[] = {
        "SetTagValue('out')",      "GetTagQuality()",        "GetTagQuality('w', 1)", "OutputDebugString()",
        "alert(1, 2)",             "Sleep()",                "setInterval('x')",      "setTimeout('x', 1, 2)",
        "WriteToTag('w')",         "ReadFromTag()",          "SaveToDB()",            "GetTimeStr(1, 2)",
        "MoveValue('w')",          "GetTagBCD()",            "GetTagBCDR('w', 'w')",  "GetTagQuality('nope')",
        "GetTagBCD('out')",        "SetTagValue('nope', 1)",
    };
    for (const char* call : calls) {
        // The value "before" must remain, which proves that the run got as far as the call and no
        // further.
        EXPECT_TRUE(RunEnds(std::string("SetTagValue('out', 'before');") + call + "; SetTagValue('out', 'after');"))
            << call;
        EXPECT_EQ("before", host.Value("out")) << call;
    }
    // Not catchable either.
    EXPECT_TRUE(RunEnds("try { GetTagQuality('nope'); } catch (e) {} SetTagValue('out', 'caught');"));
    // Neither the catch block nor the statement after it may run, so the tag still holds the text
    // from the loop above.
    EXPECT_EQ("before", host.Value("out"));
}

TEST_F(ScriptFunctionsTest, ArgumentFreeFunctionsTakeAnything) {
    // The clear functions return undefined, which join turns into an empty text, and the set
    // functions return 0. The text given to setInterval would write 9 to the tag if it ran, and
    // the result shows that it did not.
    EXPECT_EQ("||0|0", Out("SetTagValue('out', [clearInterval(1, 2, 3), clearTimeout(),"
                                             " setInterval('SetTagValue(\"out\", 9)', 10),"
                                             " setTimeout('x', 1000)].join('|'))"));
}

TEST_F(ScriptFunctionsTest, DateAndTimeTexts) {
    struct Case {
        const char* call;
        const char* expected;
    };
    // The argument is not judged by plain truthiness: 3 leaves the milliseconds out, while 4, true
    // and a text add them.
    const Case cases[] = {
        {"GetTimeStr()", "13:05:09"},         {"GetTimeStr(true)", "13:05:09:042"}, {"GetTimeStr(false)", "13:05:09"},
        {"GetTimeStr(null)", "13:05:09"},     {"GetTimeStr(0)", "13:05:09"},        {"GetTimeStr(3)", "13:05:09"},
        {"GetTimeStr(4)", "13:05:09:042"},    {"GetTimeStr('x')", "13:05:09:042"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, Out(std::string("SetTagValue('out', ") + c.call + ")")) << c.call;
    // Only the form of the date is checked, because the clock is set to whatever day the test runs
    // on.
    const std::string day = Out("SetTagValue('out', GetDayStr())");
    ASSERT_EQ(10u, day.size());
    EXPECT_EQ('-', day[4]);
    EXPECT_EQ('-', day[7]);
}

TEST_F(ScriptFunctionsTest, BcdDigits) {
    struct Case {
        int type;
        uint32_t bits;
        const char* call;
        const char* expected;
    };
    // Each group of four bits counts as one decimal place, even above 9: 0x0A01 gives 0 * 1000 +
    // 10 * 100 + 0 * 10 + 1 = 1001. GetTagBCDR swaps the two halves first, which are bytes for a
    // Word and 16-bit words for a Long.
    const Case cases[] = {
        {kWord, 0x1234, "GetTagBCD", "1234"},        {kWord, 0x1234, "GetTagBCDR", "3412"},
        {kShort, 0x0A01, "GetTagBCD", "1001"},       {kDWord, 0x12345678, "GetTagBCD", "12345678"},
        {kLong, 0x12345678, "GetTagBCDR", "56781234"},
    };
    for (const Case& c : cases) {
        // The value text is no number on purpose, so the digits can only come from the integer
        // bits.
        ScriptTagState tag = MemoryTag(c.type, "x");
        tag.integerBits = c.bits;
        host.AddTag("b", tag);
        EXPECT_EQ(c.expected, Out(std::string("SetTagValue('out', ") + c.call + "('b'))")) << c.call << " " << c.bits;
    }
    host.AddTag("f", MemoryTag(kFloat, "1.5"));
    // A Float tag has no such digits, and the call ends the run.
    EXPECT_TRUE(RunEnds("GetTagBCD('f')"));
}

TEST_F(ScriptFunctionsTest, ReadQualityAndText) {
    host.AddTag("dev", DeviceTag(kWord, "17", 64));
    host.AddTag("long", MemoryTag(kString, std::string(300, 'a')));
    // ReadFromTag gives undefined for an unknown tag instead of ending the run as GetTagQuality
    // does, and it cuts the 300 characters down to 255.
    EXPECT_EQ("64|17|undefined|255", Out("SetTagValue('out', [GetTagQuality('dev'), ReadFromTag('dev'),"
                                         " typeof ReadFromTag('nope'), ReadFromTag('long').length].join('|'))"));
}

TEST_F(ScriptFunctionsTest, WriteToTagByKindAndValue) {
    host.AddTag("mem", MemoryTag(kWord, "5"));
    host.AddTag("dev", DeviceTag(kWord, "5"));
    host.AddTag("bad", DeviceTag(kWord, "5", 0));
    Out("WriteToTag('mem', 258); WriteToTag('mem', 5); WriteToTag('dev', 5); WriteToTag('bad', 7);"
        " WriteToTag('nope', 1); WriteToTag('dev', 6);");
    // Only two of the six writes get through. Writing 5 to mem or dev changes nothing and is
    // skipped; the fake host does not apply the stored 258, so mem still reads 5. The tag with
    // quality 0 and the unknown name are passed over without ending the run.
    EXPECT_EQ((std::vector<Call>{{"StoreMemoryValue", "mem", "258"}, {"QueueValueWrite", "dev", "6"}}), host.Calls());
}

TEST_F(ScriptFunctionsTest, DeviceWriteWaitsWhileTheCommandQueueIsFull) {
    host.AddTag("dev", DeviceTag(kWord, "5"));
    // One more than the queue may hold for a write to go ahead: at 51 the script waits, at 50 it
    // proceeds.
    host.pendingCommands = 51;
    std::thread drain([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        host.pendingCommands = 50;
    });
    const auto start = std::chrono::steady_clock::now();
    Out("WriteToTag('dev', 6)");
    // Must come before the thread object goes out of scope, since destroying a thread that was not
    // joined ends the process.
    drain.join();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ((std::vector<Call>{{"QueueValueWrite", "dev", "6"}}), host.Calls());
}

TEST_F(ScriptFunctionsTest, MoveValueRules) {
    host.AddTag("src", DeviceTag(kWord, "42"));
    host.AddTag("fresh", DeviceTag(kWord, "9", 64));
    host.AddTag("mem", MemoryTag(kWord, "0"));
    host.AddTag("same", MemoryTag(kWord, "42"));
    host.AddTag("dev", DeviceTag(kWord, "0"));
    host.AddTag("dead", MemoryTag(kWord, "0", 0));
    Out("MoveValue('fresh', 'mem'); MoveValue('src', 'same'); MoveValue('src', 'dead'); MoveValue('nope', 'mem');"
        " MoveValue('src', 'nope'); MoveValue('src', 'mem'); MoveValue('src', 'dev');");
    // Five of the seven moves do nothing: the source fresh has quality 64, same already holds 42,
    // dead has quality 0, and two calls name an unknown tag. A memory target is set through
    // SetTagValue here, not through StoreMemoryValue as in WriteToTag, while a device target gets
    // a queued write.
    EXPECT_EQ((std::vector<Call>{{"SetTagValue", "mem", "42"}, {"QueueValueWrite", "dev", "42"}}), host.Calls());
}

TEST_F(ScriptFunctionsTest, HistoryAndLog) {
    std::vector<std::string> lines;
    SetRunLogSink([&](int level, const std::string& text) { lines.push_back(std::to_string(level) + text); });
    Out("SaveToDB('a.b'); OutputDebugString('hello'); alert(12.5);");
    // The sink refers to the local list, so it is removed before that list goes away.
    SetRunLogSink({});
    EXPECT_EQ((std::vector<Call>{{"SaveToHistory", "a.b", ""}}), host.Calls());
    // Each line starts with its log level: "012.5" is level 0 followed by the text 12.5.
    EXPECT_EQ((std::vector<std::string>{"0hello", "012.5"}), lines);
}

TEST_F(ScriptFunctionsTest, SleepWaitsItsArgumentModulo65536) {
    const auto start = std::chrono::steady_clock::now();
    // 65536 + 150 leaves 150 ms, -65536 leaves 0, and a text that is no number counts as 0. The
    // upper limit below would be broken if the first argument were taken in full, at more than 65
    // seconds.
    Out("Sleep(65536 + 150); Sleep(-65536); Sleep('x')");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(150));
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST_F(ScriptFunctionsTest, ErrorsAreReportedWithFileAndLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Lines are counted from 0, so an error in the second line is reported as 1. The file name
    // before the colon is empty, and a thrown text is reported as an uncaught exception without an
    // error type.
    const Case cases[] = {
        {"var a = 1;\nnoSuchName();", "JS Error: ReferenceError: noSuchName is not defined\nFile: :1\n"},
        {"var a = ;", "JS Error: SyntaxError: expected expression, got ';'\nFile: :0\n"},
        {"throw 'plain';", "JS Error: uncaught exception: plain\nFile: :0\n"},
    };
    for (const Case& c : cases) {
        const auto result = RunScriptOnce(c.text, host, clock);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(c.expected, result.errors) << c.text;
    }
}

}  // namespace
}  // namespace velmora
