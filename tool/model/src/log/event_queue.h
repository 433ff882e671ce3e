#pragma once
// An event sink that stages lines for the event view: any thread adds, the
// view takes the staged lines in one batch. At most kCapacity lines wait; the
// oldest go first, since the view shows no more than that many.
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "log/event_log.h"
#include "time/time_stamp.h"

namespace velmora::tool {

struct EventLine {
    int level = kEventInfo;
    std::string text;
    CTimeStamp time;  // when it was added
};

class CEventQueue : public IEventSink {
public:
    static constexpr std::size_t kCapacity = 1024;

    void AddEvent(int level, const std::string& text) override;
    std::vector<EventLine> TakeLines();
    // Lines dropped because the queue was full.
    std::size_t DroppedCount() const;

private:
    mutable std::mutex m_lock;
    std::deque<EventLine> m_lines;
    std::size_t m_dropped = 0;
};

}  // namespace velmora::tool
