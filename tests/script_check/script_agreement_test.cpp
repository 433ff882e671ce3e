// What the tool's syntax check accepts, the runtime compiles, and what it
// refuses, the runtime refuses; the catalogue beside the tool lists the
// runtime's script functions.
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Realm.h>
#include <jsapi.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "jsengine/js_platform.h"
#include "jsengine/script_thread.h"
#include "script/compiled_scripts.h"
#include "script/function_catalogue.h"
#include "script/script_function_set.h"
#include "scriptcheck/script_syntax_check.h"

namespace velmora {
namespace {

// A bare global with no script functions on it. Compiling doesn't look names up, so a text that
// calls ReadFromTag still compiles here.
const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

// Whether the runtime's script cache compiles each text, on a script thread
// with a context of its own.
std::vector<bool> RuntimeCompiles(const std::vector<std::string>& texts) {
    // Filled on the script thread with one entry per text, in order, and read only after Stop. If
    // the context or its self-hosted code can't be set up, it stays empty and the caller's size
    // check fails.
    std::vector<bool> compiled;
    EXPECT_TRUE(AcquireJsPlatform());
    CScriptThread thread;
    thread.Start([&](CStopSignal&) {
        JSContext* cx = JS_NewContext(JS::DefaultHeapMaxBytes);
        ASSERT_NE(cx, nullptr);
        // Keeps 1 MiB of the thread's stack out of the engine's reach, so deeply nested text ends
        // in a recursion error instead of running off the stack.
        JS_SetNativeStackQuota(cx, CScriptThread::kStackSize - 1024 * 1024);
        if (JS::InitSelfHostedCode(cx)) {
            JS::RealmOptions options;
            JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
            JSAutoRealm realm(cx, global);
            CCompiledScripts scripts;
            for (const std::string& text : texts) {
                compiled.push_back(scripts.Get(cx, text) != nullptr);
                // A text that fails to compile leaves an exception pending on the context; the
                // next text must start without it.
                JS_ClearPendingException(cx);
            }
            // The cached scripts go while their context still exists. The end of the block then
            // drops the realm and the rooted global, which must also happen before
            // JS_DestroyContext.
            scripts.Clear();
        }
        JS_DestroyContext(cx);
    });
    thread.Stop();
    return compiled;
}

// The texts are compiled but not run, so an endless loop can stand among the valid ones. Top-level
// return, await and import are refused because a text is a plain script, not a function body or a
// module.
TEST(ScriptAgreement, TheToolRefusesExactlyWhatTheRuntimeCannotCompile) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"var a = ReadFromTag('V1');\nif (a > 10) { WriteToTag('V2', a - 10); } else { WriteToTag('V2', 0); }", true},
        {"switch (GetTagQuality('V1')) {\ncase 192:\n  SaveToDB('V1');\n  break;\n}", true},
        {"let n = 0; for (let i = 0; i < 10; i++) { n += i; } const m = n * 2;", true},
        {"function add(a, b) { return a + b; }\nSetTagValue('V1', add(1, 2));", true},
        {"var s = `t ${GetTimeStr()}`; var r = /a+b/g.test(s);", true},
        {"while (true) {}", true},
        {"// only a comment", true},
        {"\"use strict\"; var x = 010;", false},
        {"return 1;", false},
        {"if (a > b {\n}", false},
        {"function f() {", false},
        {"var = 1;", false},
        {"let a = 1; let a = 2;", false},
        {"var s = 'unterminated;", false},
        {"a b c", false},
        {"}", false},
        {"x = (1;", false},
        {"await f();", false},
        {"import x from 'y';", false},
        {"var t = 1 ++ 2;", false},
    };
    std::vector<std::string> texts;
    for (const auto& c : cases) texts.push_back(c.text);
    const std::vector<bool> runtime = RuntimeCompiles(texts);
    ASSERT_EQ(runtime.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const bool tool = tool::CScriptSyntaxChecker::Instance().Check(texts[i]).passed;
        EXPECT_EQ(tool, cases[i].valid) << texts[i];
        EXPECT_EQ(runtime[i], tool) << texts[i];
    }
}

// Multisets compare the names with their counts and ignore order: a function listed twice but
// registered once fails just as a missing one does.
TEST(ScriptAgreement, TheCatalogueListsTheRuntimesScriptFunctions) {
    tool::CFunctionCatalogue catalogue;
    ASSERT_TRUE(catalogue.LoadFile(std::filesystem::path(VELMORA_BIN_DIR) / "FunctionConfig.xml"));
    std::multiset<std::string> listed;
    for (const tool::ScriptFunctionRecord& record : catalogue.Functions()) listed.insert(record.method);
    std::multiset<std::string> runtime;
    const CScriptFunctionSet functions = StandardScriptFunctions();
    for (const ScriptNative& native : functions.Natives()) runtime.insert(native.name);
    EXPECT_EQ(listed, runtime);
}

}  // namespace
}  // namespace velmora
