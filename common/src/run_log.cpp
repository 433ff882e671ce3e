/*
 * Hands log events to one process-wide sink and drops them while none is set.
 */
#include "common/run_log.h"

#include <mutex>

namespace velmora {
namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

RunLogSink& Sink() {
    static RunLogSink sink;
    return sink;
}

}  // namespace

void SetRunLogSink(RunLogSink sink) {
    std::lock_guard lock(SinkMutex());
    Sink() = std::move(sink);
}

void LogRunEvent(int level, std::string_view text) {
    std::lock_guard lock(SinkMutex());
    // The sink runs under the mutex, so its calls do not overlap; it must not log or replace the
    // sink itself, which would lock the mutex again.
    if (Sink()) Sink()(level, std::string(text));
}

}  // namespace velmora
