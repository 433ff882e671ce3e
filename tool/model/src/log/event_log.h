#pragma once
// The event log's entry points, callable from any thread. Lines go to the
// registered sink (the event view); without one they are dropped.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace velmora::tool {

enum EventLevel : int {
    kEventInfo = 0,
    kEventError = 1,
    kEventFrameSent = 2,
    kEventFrameReceived = 3,
};

class IEventSink {
public:
    virtual ~IEventSink() = default;
    // Called on the logging thread; must not block for long.
    virtual void AddEvent(int level, const std::string& text) = 0;
};

// Replaces the sink; null detaches it. A call in progress finishes with the
// sink it started with.
void SetEventSink(std::shared_ptr<IEventSink> sink);
// Drops the sink when it is still `sink`; a newer sink stays.
void DropEventSink(const IEventSink* sink);

void LogEvent(int level, std::string_view text);
// The text of a string-table number.
void LogEventId(int level, int stringId);
// The text of a string-table number with its "%s" and "%d" fields filled in order.
void LogEventFormat(int level, int stringId, std::initializer_list<std::string_view> fields);

}  // namespace velmora::tool
