#pragma once
// Collects the event log's lines while a test runs.
#include <memory>
#include <string>
#include <vector>

#include "log/event_log.h"
#include "log/event_queue.h"

namespace velmora::tool::testing {

class EventCapture {
public:
    EventCapture() : m_queue(std::make_shared<CEventQueue>()) { SetEventSink(m_queue); }
    ~EventCapture() { SetEventSink(nullptr); }
    EventCapture(const EventCapture&) = delete;
    EventCapture& operator=(const EventCapture&) = delete;

    // The texts logged since the last call.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (EventLine& line : m_queue->TakeLines()) texts.push_back(std::move(line.text));
        return texts;
    }
    std::vector<EventLine> Lines() { return m_queue->TakeLines(); }

private:
    std::shared_ptr<CEventQueue> m_queue;
};

}  // namespace velmora::tool::testing
