#include "script/compiled_scripts.h"

#include <js/CompilationAndEvaluation.h>
#include <js/CompileOptions.h>
#include <js/SourceText.h>
#include <jsapi.h>

namespace velmora {

JSScript* CCompiledScripts::Get(JSContext* cx, const std::string& text) {
    if (const auto found = m_scripts.find(text); found != m_scripts.end()) return found->second->get();
    JS::CompileOptions options(cx);
    options.setFileAndLine(nullptr, 0).setNonSyntacticScope(true);
    JS::SourceText<mozilla::Utf8Unit> source;
    if (!source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed)) return nullptr;
    JS::RootedScript script(cx, JS::Compile(cx, options, source));
    if (!script) return nullptr;
    if (m_scripts.size() >= kCap) m_scripts.clear();
    m_scripts.emplace(text, std::make_unique<JS::PersistentRooted<JSScript*>>(cx, script));
    return script;
}

}  // namespace velmora
