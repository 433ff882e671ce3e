/*
 * Compiles a text for the engine without running it.
 */
#include "jsengine/script_compile.h"

#include <js/CompilationAndEvaluation.h>
#include <js/CompileOptions.h>
#include <js/SourceText.h>
#include <jsapi.h>

namespace velmora {

JSScript* CompileScriptText(JSContext* cx, const std::string& text) {
    JS::CompileOptions options(cx);
    options.setFileAndLine(nullptr, 0).setNonSyntacticScope(true);
    JS::SourceText<mozilla::Utf8Unit> source;
    // Borrowed means the engine reads the string's own bytes and does not free them, so the text
    // must stay unchanged until Compile returns.
    if (!source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed)) return nullptr;
    return JS::Compile(cx, options, source);
}

}  // namespace velmora
