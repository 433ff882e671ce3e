#pragma once
// Everything the loaded plug-ins report through their callbacks, in order.
// The callbacks are plug-in-wide, so every event carries the user handle that
// tells whose it is.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/channel/plugin_api.h"

namespace plugin_test {

using velmora::drivers::TagValue;

enum class EventKind { Sent, Received, TagRead, Polled, Log };

struct Event {
    Event(EventKind eventKind, const void* user, uint32_t count = 0) : kind(eventKind), who(user), counter(count) {}

    EventKind kind;
    const void* who;       // the tag's or the device's user handle (none for a channel's log line)
    uint32_t counter = 0;  // frame events: request or good-reply counter
    int quality = -1;      // tag reads
    TagValue value{};      // tag reads (text pointers are not kept)
    std::vector<uint8_t> frame;
    std::string text;      // log lines
    std::chrono::steady_clock::time_point at;
};

using Events = std::vector<Event>;

class CEventLog {
public:
    static CEventLog& Instance();

    void Clear();
    Events Snapshot();
    // Waits until the predicate holds over the events so far; false on time-out.
    bool WaitUntil(const std::function<bool(const Events&)>& ready,
                   std::chrono::milliseconds timeout = std::chrono::seconds(15));

    // The callbacks handed to every plug-in.
    static void OnTagRead(void* context, const TagValue* value, int quality);
    static void OnSent(void* device, uint32_t counter, const uint8_t* frame, int length);
    static void OnReceived(void* device, uint32_t counter, const uint8_t* frame, int length);
    static void OnPolled(void* device);
    static void OnLog(void* device, int level, const char* text);

private:
    void Add(Event event);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Events m_events;
};

// Filters over a snapshot.
Events Of(const Events& events, const void* who, EventKind kind);
size_t Count(const Events& events, const void* who, EventKind kind);
// True when the last tag read of `who` has this quality.
bool LastQualityIs(const Events& events, const void* who, int quality);
// The log lines of `who` (nullptr: the channels') that contain `part`.
size_t LogLinesWith(const Events& events, const void* who, const std::string& part);

}  // namespace plugin_test
