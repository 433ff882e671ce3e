#include "script/round_schedule.h"

namespace velmora {

// Tick differences are taken modulo 2^32, so the counter's wrap-around changes nothing.
uint32_t CRoundSchedule::Begin(uint32_t now) {
    const uint32_t late = now - (m_planned + m_period);
    if (!m_started || static_cast<int32_t>(late) < 0) {
        // The first round, or a clock that went back: the plan starts afresh.
        m_started = true;
        m_planned = now;
    } else {
        m_planned += m_period + late / m_period * m_period;
    }
    return m_planned;
}

std::chrono::milliseconds CRoundSchedule::WaitBefore(uint32_t now) const {
    const auto left = static_cast<int32_t>(m_planned + m_period - now);
    return std::chrono::milliseconds(left > 0 ? left : 0);
}

}  // namespace velmora
