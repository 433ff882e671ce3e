/*
 * Hands script texts from the threads that queue them to the one that runs them, with each public
 * call taking the lock once.
 */
#include "script/script_run_queue.h"

namespace velmora {

bool CScriptRunQueue::Add(const std::string& text) {
    std::lock_guard guard(m_lock);
    // Only the newest text is compared, so A, B, A queues all three.
    if (!m_texts.empty() && m_texts.back() == text) return false;
    m_texts.push_back(text);
    DropBeyondCap();
    return true;
}

std::optional<std::string> CScriptRunQueue::Take() {
    std::lock_guard guard(m_lock);
    DropBeyondCap();
    if (m_texts.empty()) return std::nullopt;
    std::string text = std::move(m_texts.front());
    m_texts.pop_front();
    return text;
}

size_t CScriptRunQueue::Size() const {
    std::lock_guard guard(m_lock);
    return m_texts.size();
}

// The caller must hold m_lock.
void CScriptRunQueue::DropBeyondCap() {
    while (m_texts.size() > kCap) m_texts.pop_front();
}

}  // namespace velmora
