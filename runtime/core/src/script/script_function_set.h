#pragma once
// The binding point of native script functions: a named list of natives that
// every run defines on its global object and on the object "window".
#include <js/CallArgs.h>
#include <js/TypeDecls.h>

#include <string>
#include <vector>

namespace velmora {

struct ScriptNative {
    std::string name;
    JSNative call;
};

class CScriptFunctionSet {
public:
    void Add(std::string name, JSNative call) { m_natives.push_back({std::move(name), call}); }
    const std::vector<ScriptNative>& Natives() const { return m_natives; }
    // Declared with no formal arguments and no flags, as the table lists them.
    bool DefineOn(JSContext* cx, JS::HandleObject target) const;

private:
    std::vector<ScriptNative> m_natives;
};

// The 17 script functions of the runtime.
CScriptFunctionSet StandardScriptFunctions();

}  // namespace velmora
