/*
 * Checks that script text is compiled for syntax errors without being run. All checks go through
 * one shared checker instance, reached by a short helper. The tests cover the reported line and
 * its text, the message built from a result, scripts that would do harm or never end if executed,
 * and many checks made from several threads at once.
 */
#include "scriptcheck/script_syntax_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace velmora::tool {
namespace {

using namespace std::chrono_literals;

ScriptSyntaxResult Check(const std::string& text) { return CScriptSyntaxChecker::Instance().Check(text); }

TEST(ScriptSyntaxCheck, FindsTheFirstErrorWithItsLineCountedFromOne) {
    const struct {
        const char* text;
        int line;
        const char* lineText;
    } cases[] = {
        {"function f() {", 1, "function f() {"},
        {"var a = 1;\nvar b = 2;\nif (a > b {\n  a = b;\n}", 3, "if (a > b {"},
        {"var a = 1;\r\nvar = 2;\r\nvar c = 3;", 2, "var = 2;"},
        {"a = 1;\rb = ;\r", 2, "b = ;"},
        {"x = 1;\n\n\nvar = 2;", 4, "var = 2;"},
        {"var t = 'open;\nvar u = 2;", 1, "var t = 'open;"},
    };
    for (const auto& c : cases) {
        const ScriptSyntaxResult result = Check(c.text);
        EXPECT_FALSE(result.passed) << c.text;
        EXPECT_TRUE(result.reported) << c.text;
        EXPECT_EQ(result.line, c.line) << c.text;
        EXPECT_EQ(result.lineText, c.lineText) << c.text;
        // Only the error's kind is looked for, so the rest of the engine's wording may change.
        EXPECT_NE(result.description.find("SyntaxError"), std::string::npos) << result.description;
    }
}

TEST(ScriptSyntaxCheck, TheMessageNamesTheErrorTheLineAndItsText) {
    ScriptSyntaxResult result;
    result.description = "SyntaxError: missing } after function body";
    result.line = 3;
    result.lineText = "if (a) {";
    EXPECT_EQ(SyntaxErrorMessage(result), "SyntaxError: missing } after function body:Line:3\nif (a) {");
    // With no line text the message ends after the number, without a trailing newline.
    result.lineText.clear();
    EXPECT_EQ(SyntaxErrorMessage(result), "SyntaxError: missing } after function body:Line:3");

    const ScriptSyntaxResult found = Check("var a = 1;\nvar = 2;");
    EXPECT_EQ(SyntaxErrorMessage(found), found.description + ":Line:2\nvar = 2;");
}

// Only compiled: an endless loop, a throw and calls of functions the tool
// does not have pass at once, and names are not resolved.
TEST(ScriptSyntaxCheck, NeverRunsTheScript) {
    const char* scripts[] = {
        "while (true) {}",
        "for (;;) { Sleep(1000); }",
        "throw new Error('ran');",
        "LaunchApp('/bin/false'); SendKeys('x');",
        "SetTagValue('V1', 1); WriteToTag(\"D.C.Dev.T\", ReadFromTag('V2'));",
        "undefinedFunction(); no.such.object = 1;",
        "",
    };
    for (const char* script : scripts) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(Check(script).passed) << script;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << script;
    }
}

// The check's engine thread serves every check of the tool's session.
TEST(ScriptSyntaxCheck, ThousandsOfChecksFromSeveralThreads) {
    constexpr int kThreads = 4;
    constexpr int kChecks = 1500;
    std::vector<std::thread> threads;
    // Each thread writes only its own slot and the vector is never resized, so the counters need
    // no lock.
    std::vector<int> wrong(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // The index t is captured by value because the loop goes on changing it while the thread
        // runs.
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < kChecks; ++i) {
                // Thread 0 uses 0 to 1499, thread 1 uses 1500 to 2999 and so on, so no two scripts
                // are alike and a result delivered to the wrong caller can show up.
                const std::string number = std::to_string(t * kChecks + i);
                const bool broken = i % 3 == 0;
                const std::string text = "var v" + number + " = " + number + (broken ? ";\nif (v" + number + " {" : ";");
                const ScriptSyntaxResult result = Check(text);
                if (result.passed == broken || (broken && result.line != 2)) ++wrong[t];
            }
        });
    }
    // The counters may be read only after every thread has been joined.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace velmora::tool
