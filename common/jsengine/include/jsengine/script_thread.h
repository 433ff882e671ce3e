#pragma once
// A stoppable thread with a stack large enough for the script engine.
#include <pthread.h>

#include <cstddef>
#include <functional>

#include "common/stoppable_thread.h"

namespace velmora {

class CScriptThread {
public:
    static constexpr size_t kStackSize = 8 * 1024 * 1024;
    using Body = std::function<void(CStopSignal&)>;
    using WakeHook = std::function<void()>;

    CScriptThread() = default;
    ~CScriptThread() { Stop(); }
    CScriptThread(const CScriptThread&) = delete;
    CScriptThread& operator=(const CScriptThread&) = delete;

    // False when running already or the thread cannot be created.
    bool Start(Body body, WakeHook onStop = {});
    // Sets the stop flag, wakes every wait, runs the wake hook and joins.
    void Stop();
    bool IsRunning() const { return m_running; }

private:
    static void* Entry(void* self);

    CStopSignal m_signal;
    Body m_body;
    WakeHook m_onStop;
    pthread_t m_thread{};
    bool m_running = false;
};

}  // namespace velmora
