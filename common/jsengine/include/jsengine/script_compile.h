#pragma once
// A script text compiled as the runtime runs it: UTF-8, lines counted from 0,
// in a scope of its own (non-syntactic), never executed here.
#include <string>

struct JSContext;
class JSScript;

namespace velmora {

// Null with the compile error pending on the context. Called inside a realm.
JSScript* CompileScriptText(JSContext* cx, const std::string& text);

}  // namespace velmora
