/*
 * Gathers what plug-ins report into one list that tests can copy, clear or wait on. Each callback
 * turns its arguments into an event and passes it to Add, which stamps it, appends it under the
 * mutex and wakes the waiters. The filters at the end take no lock, as they work on the list they
 * are given. The list is shared by the whole process, so a test clears it before a phase whose
 * events it wants to see alone.
 */
#include "event_log.h"

#include <algorithm>

namespace plugin_test {

CEventLog& CEventLog::Instance() {
    static CEventLog log;
    return log;
}

void CEventLog::Clear() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

Events CEventLog::Snapshot() {
    std::lock_guard lock(m_mutex);
    return m_events;
}

bool CEventLog::WaitUntil(const std::function<bool(const Events&)>& ready, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // The predicate runs with the mutex held, so it may use the filters but must not call Snapshot
    // or Clear, which would lock again.
    return m_changed.wait_for(lock, timeout, [&] { return ready(m_events); });
}

void CEventLog::Add(Event event) {
    // Stamped before the lock is taken, so events from two threads can be stored in another order
    // than their times.
    event.at = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    // Notified after the lock is released, so a woken waiter can take it at once.
    m_changed.notify_all();
}

void CEventLog::OnTagRead(void* context, const TagValue* value, int quality) {
    Event event{EventKind::TagRead, context};
    event.quality = quality;
    event.value = *value;
    if (event.value.type == velmora::drivers::kTypeString) event.value.value.text = nullptr;
    Instance().Add(std::move(event));
}

void CEventLog::OnSent(void* device, uint32_t counter, const uint8_t* frame, int length) {
    Event event{EventKind::Sent, device, counter};
    event.frame.assign(frame, frame + length);
    Instance().Add(std::move(event));
}

void CEventLog::OnReceived(void* device, uint32_t counter, const uint8_t* frame, int length) {
    Event event{EventKind::Received, device, counter};
    event.frame.assign(frame, frame + length);
    Instance().Add(std::move(event));
}

void CEventLog::OnPolled(void* device) { Instance().Add(Event{EventKind::Polled, device}); }

void CEventLog::OnLog(void* device, int level, const char* text) {
    Event event{EventKind::Log, device};
    // A log event keeps its level in the quality field.
    event.quality = level;
    event.text = text ? text : "";
    Instance().Add(std::move(event));
}

Events Of(const Events& events, const void* who, EventKind kind) {
    Events found;
    std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                 [&](const Event& event) { return event.who == who && event.kind == kind; });
    return found;
}

size_t Count(const Events& events, const void* who, EventKind kind) {
    return static_cast<size_t>(std::count_if(events.begin(), events.end(), [&](const Event& event) {
        return event.who == who && event.kind == kind;
    }));
}

bool LastQualityIs(const Events& events, const void* who, int quality) {
    const auto reads = Of(events, who, EventKind::TagRead);
    // The emptiness test comes first because back() needs at least one read.
    return !reads.empty() && reads.back().quality == quality;
}

size_t LogLinesWith(const Events& events, const void* who, const std::string& part) {
    const Events lines = Of(events, who, EventKind::Log);
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const Event& line) {
        return line.text.find(part) != std::string::npos;
    }));
}

}  // namespace plugin_test
