#include "command/master_writes.h"

#include <algorithm>
#include <iterator>

namespace velmora {

bool CMasterWrites::FollowsLocked(const std::vector<uint16_t>& device) const {
    return std::find(m_values.begin(), m_values.end(), device) != m_values.end();
}

bool CMasterWrites::EndedByLocked(const std::vector<uint16_t>& device) const {
    return m_values.empty() || device == m_values.back() || !FollowsLocked(device);
}

std::vector<uint16_t> CMasterWrites::Complete(const WrittenWords& written, const std::vector<uint16_t>* device) const {
    std::lock_guard lock(m_mutex);
    const std::vector<uint16_t>* base = device && FollowsLocked(*device) ? &m_values.back() : device;
    std::vector<uint16_t> words(written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        if (written[i]) {
            words[i] = *written[i];
        } else if (base && i < base->size()) {
            words[i] = (*base)[i];
        }
    }
    return words;
}

void CMasterWrites::Sent(const std::vector<uint16_t>& words, const std::vector<uint16_t>* device) {
    std::lock_guard lock(m_mutex);
    if (!device) {
        m_values.clear();
        return;
    }
    // A device that changed by itself, or took the newest value, is followed from its own value on.
    if (EndedByLocked(*device)) m_values.assign(1, *device);
    if (words != m_values.back()) m_values.push_back(words);
    // The device's value from before stays: reads may show it until the device took a write.
    if (m_values.size() > kMaxFollowed) m_values.erase(std::next(m_values.begin()));
}

void CMasterWrites::Shown(const std::vector<uint16_t>& device) {
    std::lock_guard lock(m_mutex);
    if (EndedByLocked(device)) m_values.clear();
}

void CMasterWrites::End() {
    std::lock_guard lock(m_mutex);
    m_values.clear();
}

}  // namespace velmora
