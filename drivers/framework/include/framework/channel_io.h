#pragma once
// What the devices of one channel share: the transport, the framing, the
// revision rules, the plug-in's callbacks and the stop flag that cuts delays
// short. A channel (thread, device list, list lock) owns one of these.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "framework/framing.h"
#include "framework/notify.h"
#include "framework/revision.h"
#include "framework/transport.h"

namespace velmora::drivers {

class CChannelIo {
public:
    CChannelIo(std::unique_ptr<ITransport> transport, std::unique_ptr<IFraming> framing,
               const CRevisionConfig& revision, const CNotifySinks& sinks);
    CChannelIo(const CChannelIo&) = delete;
    CChannelIo& operator=(const CChannelIo&) = delete;

    ITransport& Transport() { return *m_transport; }
    IFraming& Framing() { return *m_framing; }
    const CRevisionConfig& Revision() const { return m_revision; }
    const CNotifySinks& Sinks() const { return m_sinks; }

    // Makes sure the connection is open; logs why it cannot be, once until
    // the reason changes or it opens.
    bool OpenConnection();

    bool IsStopping() const;
    // Sets the flag and wakes every delay under way.
    void RequestStop();
    void ClearStop();
    // Sleeps unless stopping; a stop ends the sleep at once.
    void SleepUnlessStopping(std::chrono::milliseconds duration);

    void Close() { m_transport->Close(); }

private:
    std::unique_ptr<ITransport> m_transport;
    std::unique_ptr<IFraming> m_framing;
    CRevisionConfig m_revision;
    const CNotifySinks& m_sinks;
    std::mutex m_openErrorMutex;
    std::string m_loggedOpenError;
    mutable std::mutex m_stopMutex;
    std::condition_variable m_stopCv;
    bool m_stopping = false;
};

}  // namespace velmora::drivers
