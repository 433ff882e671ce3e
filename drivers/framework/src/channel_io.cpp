/*
 * Opens the channel's transport for its callers, passes new open errors to the log callback, and
 * holds the stop flag that ends waits early. The flag has its own mutex, apart from the one
 * guarding the last logged error.
 */
#include "framework/channel_io.h"

namespace velmora::drivers {

CChannelIo::CChannelIo(std::unique_ptr<ITransport> transport, std::unique_ptr<IFraming> framing,
                       const CRevisionConfig& revision, const CNotifySinks& sinks)
    : m_transport(std::move(transport)), m_framing(std::move(framing)), m_revision(revision), m_sinks(sinks) {}

bool CChannelIo::OpenConnection() {
    const bool open = m_transport->EnsureOpen();
    const std::string reason = open ? std::string() : m_transport->OpenError();
    bool log = false;
    {
        std::lock_guard lock(m_openErrorMutex);
        if (open) {
            // Forgetting the text after a success lets the same error be logged again at the next
            // outage.
            m_loggedOpenError.clear();
        } else if (!reason.empty() && reason != m_loggedOpenError && !IsStopping()) {
            m_loggedOpenError = reason;
            log = true;
        }
    }
    // No lock held: the host's callback may call into the plug-in again.
    if (log) m_sinks.Log(nullptr, kPluginLogError, reason);
    return open;
}

bool CChannelIo::IsStopping() const {
    std::lock_guard lock(m_stopMutex);
    return m_stopping;
}

void CChannelIo::RequestStop() {
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopCv.notify_all();
}

void CChannelIo::ClearStop() {
    std::lock_guard lock(m_stopMutex);
    m_stopping = false;
}

void CChannelIo::SleepUnlessStopping(std::chrono::milliseconds duration) {
    std::unique_lock lock(m_stopMutex);
    // The flag is tested before waiting and at each wake-up, so an earlier stop returns at once
    // and a spurious wake-up does not shorten the sleep.
    m_stopCv.wait_for(lock, duration, [this] { return m_stopping; });
}

}  // namespace velmora::drivers
