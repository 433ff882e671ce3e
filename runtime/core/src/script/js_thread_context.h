#pragma once
// One SpiderMonkey context for the calling thread, with one global that every
// run shares. Each script text is compiled once and kept; each run executes it
// in a scope object of its own that holds the run's variables (declared or
// not) and let and const bindings, and that inherits the script functions; its
// "window" is a fresh object that inherits them too. So nothing a run declares,
// assigns or replaces is visible to the next, and the heap is kept small and
// collected as the runs go, so the context serves any number of runs.
// Created, used and destroyed on the same thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

struct JSContext;

namespace velmora {

class CScriptFunctionSet;
struct ScriptRunEnv;

class CJsThreadContext {
public:
    using ErrorOutput = std::function<void(const std::string&)>;

    // threadStackSize: the stack of the calling thread; the native stack quota leaves a margin below it.
    CJsThreadContext(size_t threadStackSize, const CScriptFunctionSet& functions);
    ~CJsThreadContext();
    CJsThreadContext(const CJsThreadContext&) = delete;
    CJsThreadContext& operator=(const CJsThreadContext&) = delete;

    bool Valid() const { return m_realm != nullptr; }
    // Runs the text once; false on a syntax or run-time error (reported to
    // errors as "JS Error: ...\nFile: ...:line\n"), a native that answered false,
    // an interrupt after the env's stop was set, or a run that could not start
    // (logged).
    bool Run(const std::string& text, ScriptRunEnv& env, const ErrorOutput& errors);
    // Callable from any thread while the context lives.
    void RequestInterrupt();
    // Bytes of the context's collected heap (the young generation not counted).
    size_t HeapBytes() const;

private:
    struct SharedRealm;

    JSContext* m_cx = nullptr;
    int m_runsSinceShrink = 0;
    std::unique_ptr<SharedRealm> m_realm;  // rooted: goes before the context
};

// Prints to standard output, as the runtime reports script errors.
void PrintScriptError(const std::string& text);

}  // namespace velmora
