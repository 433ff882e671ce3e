#pragma once
#include "framework/transport.h"
#include "common/wake_signal.h"

namespace velmora::drivers {

// The interrupt every transport shares.
class CTransportBase : public ITransport {
public:
    void Interrupt() override { m_wake.Raise(); }
    void Resume() override { m_wake.Clear(); }

protected:
    bool Interrupted() const { return m_wake.Raised(); }
    const CWakeSignal& Wake() const { return m_wake; }

private:
    CWakeSignal m_wake;
};

}  // namespace velmora::drivers
