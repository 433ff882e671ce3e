#pragma once
// The tool's script syntax check: a script text is compiled by the script
// engine the runtime runs scripts with, in the same way, and never executed.
// The process has one engine context for checks, on a thread of its own, set
// up at the first check and ended with the engine at exit.
#include <memory>
#include <mutex>
#include <string>

#include "jsengine/js_platform.h"

namespace velmora::tool {

struct ScriptSyntaxResult {
    bool passed = true;
    bool reported = false;    // the engine described the error
    std::string description;  // the engine's text
    int line = 0;             // counted from 1
    std::string lineText;     // the text of that line
};

// "<description>:Line:<line>\n<line text>", without the last part when the
// line text is empty.
std::string SyntaxErrorMessage(const ScriptSyntaxResult& result);

class CScriptSyntaxChecker final : public IJsPlatformUser {
public:
    static CScriptSyntaxChecker& Instance();
    ~CScriptSyntaxChecker() override;

    // An empty text passes without the engine; so does every text when the
    // engine cannot be set up. Callable from any thread, one check at a time.
    ScriptSyntaxResult Check(const std::string& text);

    void StopJsThreads() override;

private:
    CScriptSyntaxChecker();
    struct Worker;

    std::mutex m_checkLock;
    std::unique_ptr<Worker> m_worker;
};

}  // namespace velmora::tool
