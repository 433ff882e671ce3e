/*
 * Caches scripts by their full text; a failed compile is not stored, so the next call compiles
 * again.
 */
#include "script/compiled_scripts.h"

#include <jsapi.h>

#include "jsengine/script_compile.h"

namespace velmora {

JSScript* CCompiledScripts::Get(JSContext* cx, const std::string& text) {
    if (const auto found = m_scripts.find(text); found != m_scripts.end()) return found->second->get();
    JS::RootedScript script(cx, CompileScriptText(cx, text));
    if (!script) return nullptr;
    // Drops all entries at the cap; the new script is rooted separately and survives.
    if (m_scripts.size() >= kCap) m_scripts.clear();
    m_scripts.emplace(text, std::make_unique<JS::PersistentRooted<JSScript*>>(cx, script));
    return script;
}

}  // namespace velmora
