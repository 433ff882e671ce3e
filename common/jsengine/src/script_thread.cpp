/*
 * Runs a body on a pthread, whose attributes allow the stack size to be chosen, and joins it on
 * Stop before body and hook can be replaced.
 */
#include "jsengine/script_thread.h"

namespace velmora {

bool CScriptThread::Start(Body body, WakeHook onStop) {
    if (m_running) return false;
    m_signal.Reset();
    m_body = std::move(body);
    m_onStop = std::move(onStop);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, kStackSize);
    m_running = pthread_create(&m_thread, &attributes, &CScriptThread::Entry, this) == 0;
    pthread_attr_destroy(&attributes);
    return m_running;
}

void CScriptThread::Stop() {
    if (!m_running) return;
    m_signal.RequestStop();
    // Called after the stop request, so that a body woken by the hook already finds the flag set.
    if (m_onStop) m_onStop();
    pthread_join(m_thread, nullptr);
    m_running = false;
}

void* CScriptThread::Entry(void* self) {
    auto* thread = static_cast<CScriptThread*>(self);
    thread->m_body(thread->m_signal);
    return nullptr;
}

}  // namespace velmora
