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
    m_ending = m_underWay == 0 && m_runTimeStopped;
    return m_ending;
}

}  // namespace velmora::www
