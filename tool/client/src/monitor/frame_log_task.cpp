/*
 * Turns one frame record into one event-log line, choosing the event kind from the type text and
 * putting that text before the message only for frames.
 */
#include "monitor/queued_task.h"

#include "log/event_log.h"

namespace velmora::client {
namespace {

bool HoldsAfterFirst(const std::string& text, const char* part) {
    // An empty text finds nothing; "[TX]" matches, "TX1" does not.
    const std::size_t at = text.find(part, 1);
    return at != std::string::npos;
}

}  // namespace

void CFrameLogTask::Execute() {
    if (HoldsAfterFirst(m_type, "TX")) {
        tool::LogEvent(tool::kEventFrameSent, m_type + m_message);
    } else if (HoldsAfterFirst(m_type, "RX")) {
        tool::LogEvent(tool::kEventFrameReceived, m_type + m_message);
    } else {
        tool::LogEvent(m_type == "Information" ? tool::kEventInfo : tool::kEventError, m_message);
    }
}

}  // namespace velmora::client
