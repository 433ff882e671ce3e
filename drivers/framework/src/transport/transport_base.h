#pragma once
#include <chrono>
#include <optional>

#include "framework/transport.h"
#include "common/wake_signal.h"

namespace velmora::drivers {

// The interrupt every transport shares, and the time of the last request.
class CTransportBase : public ITransport {
public:
    void Interrupt() override { m_wake.Raise(); }
    void Resume() override { m_wake.Clear(); }

protected:
    bool Interrupted() const { return m_wake.Raised(); }
    const CWakeSignal& Wake() const { return m_wake; }

    void MarkSent() { m_sentAt = std::chrono::steady_clock::now(); }
    // How long after the last request `arrival` came.
    std::optional<std::chrono::milliseconds> SinceSent(std::optional<std::chrono::steady_clock::time_point> arrival) const {
        if (!arrival) return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(*arrival - m_sentAt);
    }

private:
    CWakeSignal m_wake;
    std::chrono::steady_clock::time_point m_sentAt;
};

}  // namespace velmora::drivers
