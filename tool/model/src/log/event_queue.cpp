/*
 * Holds stamped log lines in a bounded queue until a reader takes them all at once; one mutex
 * guards the lines and the drop count.
 */
#include "log/event_queue.h"

namespace velmora::tool {

void CEventQueue::AddEvent(int level, const std::string& text) {
    EventLine line{level, text, {}};
    // Stamped before waiting for the lock, so the wait does not count.
    line.time.Now();
    std::lock_guard lock(m_lock);
    if (m_lines.size() == kCapacity) {
        m_lines.pop_front();
        ++m_dropped;
    }
    m_lines.push_back(std::move(line));
}

std::vector<EventLine> CEventQueue::TakeLines() {
    std::lock_guard lock(m_lock);
    std::vector<EventLine> lines(std::make_move_iterator(m_lines.begin()), std::make_move_iterator(m_lines.end()));
    m_lines.clear();
    return lines;
}

std::size_t CEventQueue::DroppedCount() const {
    std::lock_guard lock(m_lock);
    return m_dropped;
}

}  // namespace velmora::tool
