/*
 * Runs a background loop that starts one device poll after another, with at least the channel's
 * poll interval between two starts, until the channel reports that it is stopping.
 */
#include "framework/channel/poll_thread.h"

#include <chrono>
#include <optional>

#include "framework/channel/channel.h"

namespace velmora::drivers {

CPollThread::CPollThread(CChannel& channel) : m_channel(channel), m_thread([this] { Run(); }) {}

// The join returns only once the channel is stopping, so the stop must come before destruction.
CPollThread::~CPollThread() {
    if (m_thread.joinable()) m_thread.join();
}

void CPollThread::Run() {
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> lastPollStart;
    while (!m_channel.IsStopping()) {
        const auto now = Clock::now();
        if (lastPollStart) {
            const auto due = *lastPollStart + m_channel.PollInterval();
            if (now < due) {
                // Rounded up so that 0.4 ms left waits 1 ms; cut to 0 the loop would spin.
                m_channel.SleepUnlessStopping(std::chrono::ceil<std::chrono::milliseconds>(due - now));
                continue;
            }
        }
        lastPollStart = now;
        m_channel.PollNextDevice();
    }
}

}  // namespace velmora::drivers
