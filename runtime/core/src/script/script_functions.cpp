// The 17 native functions every script run gets. A native that answers false
// ends the run at once (nothing the script can catch).
#include <js/CharacterEncoding.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>
#include <js/String.h>
#include <jsapi.h>

#include <chrono>
#include <string>

#include "common/run_log.h"
#include "script/script_clock.h"
#include "script/script_function_set.h"
#include "script/script_host.h"
#include "script/script_run_env.h"
#include "script/script_texts.h"

namespace velmora {

namespace {

using namespace std::chrono_literals;

// A write waits while more than this many commands are pending; exactly 50 lets it through.
constexpr size_t kCommandQueueWaitLimit = 50;
// Counted in bytes of UTF-8, not characters: 255 bytes hold 85 characters of three bytes each.
constexpr size_t kReadTextLimit = 255;
// Compared with ScriptTagState::dataType, so the numbers must match the codes the host reports.
// TagBcd accepts these four types and no others.
enum TypeCode : int { kWord = 2, kShort = 3, kDWord = 4, kLong = 5 };

bool ArgText(JSContext* cx, JS::HandleValue value, std::string& out) {
    // Conversion follows the script language's own rules, so numbers and objects are accepted too.
    // The string is rooted because encoding it may allocate, and a collection must not free or
    // move it meanwhile.
    JS::RootedString text(cx, JS::ToString(cx, value));
    if (!text) return false;
    JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, text);
    if (!chars) return false;
    // The copy ends at the first null character.
    out = chars.get();
    return true;
}

// Exactly `count` arguments, each converted to text.
template <size_t N>
bool TextArgs(JSContext* cx, const JS::CallArgs& args, std::string (&out)[N]) {
    // Too many arguments fail just as too few do. Since the natives pass this false on, a call
    // with the wrong count ends the run instead of using defaults.
    if (args.length() != N) return false;
    for (size_t i = 0; i < N; ++i) {
        if (!ArgText(cx, args[i], out[i])) return false;
    }
    return true;
}

bool SetString(JSContext* cx, const JS::CallArgs& args, const std::string& text) {
    // The bytes are read as UTF-8, which is why ReadFromTag cuts long texts at a character
    // boundary first. The new string goes straight into the return value, with no allocation in
    // between that could collect it.
    JSString* string = JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(text.data(), text.size()));
    if (string == nullptr) return false;
    args.rval().setString(string);
    return true;
}

// A device write: 100 ms first, and more while the command queue is full; false on a stop.
bool QueueDeviceWrite(ScriptRunEnv& env, const std::string& name, const std::string& text) {
    // Every device write costs the script at least 100 ms. The wait blocks the trigger thread, so
    // the runs queued behind this one wait as well. With 51 commands pending, the loop adds 100 ms
    // at a time until 50 or fewer remain.
    if (!env.stop.WaitFor(100ms)) return false;
    while (env.host.PendingCommands() > kCommandQueueWaitLimit) {
        if (!env.stop.WaitFor(100ms)) return false;
    }
    env.host.QueueValueWrite(name, text);
    return true;
}

bool SetTagValue(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::string text[2];
    // An unknown tag ends the run here, whereas WriteToTag passes over it and lets the script go
    // on.
    if (!TextArgs(cx, args, text) || !RunEnvOf(cx)->host.SetTagValue(text[0], text[1])) return false;
    args.rval().setUndefined();
    return true;
}

bool GetTagQuality(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (args.length() != 1) args.rval().setNull();
    std::string name[1];
    if (!TextArgs(cx, args, name)) return false;
    const auto tag = RunEnvOf(cx)->host.ReadTag(name[0]);
    // There is no quality to answer for an unknown tag, so the run ends.
    if (!tag) return false;
    args.rval().setInt32(tag->quality);
    return true;
}

bool LogText(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::string text[1];
    if (!TextArgs(cx, args, text)) return false;
    LogRunEvent(kLogInfo, text[0]);
    args.rval().setUndefined();
    return true;
}

bool Sleep(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int32_t milliseconds = 0;
    if (args.length() != 1 || !JS::ToInt32(cx, args[0], &milliseconds)) return false;
    // Only the low 16 bits count: 1000 waits one second, 70000 waits 4464 ms. A stop during the
    // wait makes it answer false, which ends the run.
    if (!RunEnvOf(cx)->stop.WaitFor(std::chrono::milliseconds(static_cast<uint16_t>(milliseconds)))) return false;
    args.rval().setUndefined();
    return true;
}

bool SetTimer(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::string code;
    if (args.length() != 2 || !ArgText(cx, args[0], code)) return false;
    args.rval().setInt32(0);
    return true;
}

bool ClearTimer(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

bool WriteToTag(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::string text[2];
    if (!TextArgs(cx, args, text)) return false;
    // Set before the checks, so each early return that answers true gives the script undefined.
    args.rval().setUndefined();
    ScriptRunEnv& env = *RunEnvOf(cx);
    const auto tag = env.host.ReadTag(text[0]);
    // Nothing is written to a tag that is unknown or has quality 0, or when the text is already
    // the tag's value. The comparison is by text, so "5.0" still goes out when the tag shows "5".
    if (!tag || tag->quality == 0 || tag->valueText == text[1]) return true;
    // Memory tags are stored at once; only device tags pay for the waits in QueueDeviceWrite.
    if (tag->isMemoryTag) {
        env.host.StoreMemoryValue(text[0], text[1]);
        return true;
    }
    return QueueDeviceWrite(env, text[0], text[1]);
}

bool ReadFromTag(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::string name[1];
    if (!TextArgs(cx, args, name)) return false;
    args.rval().setUndefined();
    const auto tag = RunEnvOf(cx)->host.ReadTag(name[0]);
    // An unknown tag leaves the undefined set above, so a script can test for it.
    return !tag || SetString(cx, args, CutUtf8(tag->valueText, kReadTextLimit));
}

bool SaveToDB(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::string name[1];
    if (!TextArgs(cx, args, name)) return false;
    // The host ignores an unknown tag, so the run continues either way.
    RunEnvOf(cx)->host.SaveToHistory(name[0]);
    args.rval().setUndefined();
    return true;
}

bool GetDayStr(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // Arguments are neither checked nor used.
    return SetString(cx, args, ScriptDayText(RunEnvOf(cx)->clock.Now()));
}

// No argument, false, null and the integers 0 to 3 give the text without milliseconds.
bool PlainTimeFlag(const JS::Value& flag) {
    if (flag.isBoolean()) return !flag.toBoolean();
    if (flag.isNull()) return true;
    if (flag.isNumber()) {
        // 1 is plain while true is not: GetTimeStr(1) leaves the milliseconds out,
        // GetTimeStr(true) adds them. So do 4 and 0.5.
        const double number = flag.toNumber();
        return number == 0 || number == 1 || number == 2 || number == 3;
    }
    // Undefined, strings and objects end up here and ask for milliseconds.
    return false;
}

bool GetTimeStr(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (args.length() > 1) return false;
    // A missing argument never reaches PlainTimeFlag, so it differs from an explicit undefined.
    const bool withMilliseconds = args.length() == 1 && !PlainTimeFlag(args[0]);
    return SetString(cx, args, ScriptTimeText(RunEnvOf(cx)->clock.Now(), withMilliseconds));
}

bool MoveValue(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::string names[2];
    if (!TextArgs(cx, args, names)) return false;
    args.rval().setUndefined();
    ScriptRunEnv& env = *RunEnvOf(cx);
    const auto source = env.host.ReadTag(names[0]);
    // The source must have quality 192 exactly, so a value of quality 64 is not moved. The
    // destination below only needs a quality other than 0.
    if (!source || source->quality != 192) return true;
    const auto destination = env.host.ReadTag(names[1]);
    if (!destination || destination->quality == 0 || source->valueText == destination->valueText) return true;
    if (destination->isMemoryTag) {
        // Unlike WriteToTag, this sets the value the way SetTagValue does, with quality 192, a new
        // time stamp and a change event.
        env.host.SetTagValue(names[1], source->valueText);
        return true;
    }
    return QueueDeviceWrite(env, names[1], source->valueText);
}

bool TagBcd(JSContext* cx, unsigned argc, JS::Value* vp, bool reversed) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (args.length() != 1) args.rval().setNull();
    std::string name[1];
    if (!TextArgs(cx, args, name)) return false;
    const auto tag = RunEnvOf(cx)->host.ReadTag(name[0]);
    if (!tag) return false;
    // The width decides how many decimal digits are read: four for 16 bits, eight for 32. A tag of
    // another type keeps 0 and ends the run.
    int bitCount = 0;
    if (tag->dataType == kWord || tag->dataType == kShort) bitCount = 16;
    if (tag->dataType == kDWord || tag->dataType == kLong) bitCount = 32;
    if (bitCount == 0) return false;
    args.rval().setDouble(BcdToNumber(tag->integerBits, bitCount, reversed));
    return true;
}

bool GetTagBCD(JSContext* cx, unsigned argc, JS::Value* vp) { return TagBcd(cx, argc, vp, false); }
bool GetTagBCDR(JSContext* cx, unsigned argc, JS::Value* vp) { return TagBcd(cx, argc, vp, true); }

}  // namespace

bool CScriptFunctionSet::DefineOn(JSContext* cx, JS::HandleObject target) const {
    for (const ScriptNative& native : m_natives) {
        // Zero formal arguments only sets the function's length property; each native checks its
        // own count. With no flags the property stays writable, so a run can replace it on its own
        // objects. A failure leaves the functions defined so far on the target.
        if (JS_DefineFunction(cx, target, native.name.c_str(), native.call, 0, 0) == nullptr) return false;
    }
    return true;
}

CScriptFunctionSet StandardScriptFunctions() {
    CScriptFunctionSet set;
    // The names are what project scripts call, so renaming one breaks those scripts.
    set.Add("SetTagValue", SetTagValue);
    set.Add("GetTagQuality", GetTagQuality);
    set.Add("OutputDebugString", LogText);
    set.Add("alert", LogText);
    set.Add("Sleep", Sleep);
    set.Add("setInterval", SetTimer);
    set.Add("setTimeout", SetTimer);
    set.Add("clearInterval", ClearTimer);
    set.Add("clearTimeout", ClearTimer);
    set.Add("WriteToTag", WriteToTag);
    set.Add("ReadFromTag", ReadFromTag);
    set.Add("SaveToDB", SaveToDB);
    set.Add("GetDayStr", GetDayStr);
    set.Add("GetTimeStr", GetTimeStr);
    set.Add("MoveValue", MoveValue);
    set.Add("GetTagBCD", GetTagBCD);
    set.Add("GetTagBCDR", GetTagBCDR);
    return set;
}

}  // namespace velmora
