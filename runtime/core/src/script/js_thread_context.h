#pragma once
// One SpiderMonkey context for the calling thread; every run gets a fresh global.
// Created, used and destroyed on the same thread only.
#include <cstddef>
#include <functional>
#include <string>

struct JSContext;

namespace velmora {

class CScriptFunctionSet;
struct ScriptRunEnv;

class CJsThreadContext {
public:
    using ErrorOutput = std::function<void(const std::string&)>;

    // threadStackSize: the stack of the calling thread; the native stack quota leaves a margin below it.
    explicit CJsThreadContext(size_t threadStackSize);
    ~CJsThreadContext();
    CJsThreadContext(const CJsThreadContext&) = delete;
    CJsThreadContext& operator=(const CJsThreadContext&) = delete;

    bool Valid() const { return m_cx != nullptr; }
    // Evaluates the text once; false on a syntax or run-time error (reported to
    // errors as "JS Error: ...\nFile: ...:line\n"), a native that answered false,
    // or an interrupt after the env's stop was set.
    bool Run(const std::string& text, const CScriptFunctionSet& functions, ScriptRunEnv& env,
             const ErrorOutput& errors);
    // Callable from any thread while the context lives.
    void RequestInterrupt();

private:
    JSContext* m_cx = nullptr;
};

// Prints to standard output, as the runtime reports script errors.
void PrintScriptError(const std::string& text);

}  // namespace velmora
