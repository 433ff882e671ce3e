#pragma once
// The cadence of the scheduler's rounds. Each round is planned one period after
// the round before it, not one period after that round ended, so the waits in a
// round and a wake-up that comes late under load never push the later rounds
// back. A round is known by its planned tick: cyclic scripts are tested against
// it, so a round that starts a little late still finds its scripts due.
#include <algorithm>
#include <chrono>
#include <cstdint>

namespace velmora {

class CRoundSchedule {
public:
    explicit CRoundSchedule(std::chrono::milliseconds period)
        : m_period(static_cast<uint32_t>(std::max<std::chrono::milliseconds::rep>(1, period.count()))) {}

    // A round starts at tick now; answers its planned tick, the latest planned
    // tick not after now. Rounds missed while late are skipped, not made up.
    uint32_t Begin(uint32_t now);
    // The wait at tick now until the next round is planned; zero when it is late.
    std::chrono::milliseconds WaitBefore(uint32_t now) const;

private:
    const uint32_t m_period;
    bool m_started = false;
    uint32_t m_planned = 0;
};

}  // namespace velmora
