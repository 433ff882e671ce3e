/*
 * Passes log lines from any thread to the one registered sink. The three log functions all end in
 * LogEvent, which takes a shared reference to the sink under the lock and calls it after the lock
 * is released.
 */
#include "log/event_log.h"

#include <mutex>

#include "text/tool_strings.h"

namespace velmora::tool {
namespace {

std::mutex& SinkLock() {
    // Created on first use, so logging works even while other files' static objects are being
    // constructed.
    static std::mutex lock;
    return lock;
}

std::shared_ptr<IEventSink>& Sink() {
    static std::shared_ptr<IEventSink> sink;
    return sink;
}

std::shared_ptr<IEventSink> CurrentSink() {
    std::lock_guard lock(SinkLock());
    // The returned copy keeps the sink alive through a call, even if it is replaced or dropped
    // meanwhile.
    return Sink();
}

}  // namespace

void SetEventSink(std::shared_ptr<IEventSink> sink) {
    std::lock_guard lock(SinkLock());
    Sink() = std::move(sink);
}

void DropEventSink(const IEventSink* sink) {
    std::lock_guard lock(SinkLock());
    if (Sink().get() == sink) Sink().reset();
}

void LogEvent(int level, std::string_view text) {
    // The sink is called without holding our lock, so it may take its own.
    if (const auto sink = CurrentSink()) sink->AddEvent(level, std::string(text));
}

void LogEventId(int level, int stringId) { LogEvent(level, LoadToolString(stringId)); }

void LogEventFormat(int level, int stringId, std::initializer_list<std::string_view> fields) {
    LogEvent(level, FillFields(LoadToolString(stringId), fields));
}

}  // namespace velmora::tool
