/*
 * Counts the uploads between Enter and Close under one mutex and runs the quit callback from the
 * Close that brings the count to zero after the runtime was stopped.
 */
#include "files/upload_quit_gate.h"

namespace velmora::www {

bool CUploadQuitGate::Begin() {
    std::lock_guard lock(m_mutex);
    if (m_ending) return false;
    ++m_underWay;
    return true;
}

bool CUploadQuitGate::End(bool stoppedRunTime) {
    std::lock_guard lock(m_mutex);
    --m_underWay;
    m_runTimeStopped = m_runTimeStopped || stoppedRunTime;
    // Two uploads, one of them stopping: the first End leaves 1 and returns false, the second
    // reaches 0.
    m_ending = m_underWay == 0 && m_runTimeStopped;
    return m_ending;
}

std::shared_ptr<CUploadPass> CUploadPass::Enter(std::shared_ptr<CUploadQuitGate> gate, std::function<void()> quit) {
    if (!gate->Begin()) return nullptr;
    return std::make_shared<CUploadPass>(std::move(gate), std::move(quit));
}

void CUploadPass::Close() {
    if (m_closed) return;
    m_closed = true;
    if (m_gate->End(m_stoppedRunTime) && m_quit) m_quit();
}

}  // namespace velmora::www
