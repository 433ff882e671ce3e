#pragma once
// Script texts waiting to run, oldest first: a text equal to the newest waiting
// one is not queued again, and only the newest entries up to the cap are kept.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace velmora {

class CScriptRunQueue {
public:
    static constexpr size_t kCap = 64;

    // True when queued, false when it repeats the newest waiting text.
    bool Add(const std::string& text);
    // The oldest waiting text, after dropping the oldest beyond the cap.
    std::optional<std::string> Take();
    size_t Size() const;

private:
    void DropBeyondCap();

    mutable std::mutex m_lock;
    std::deque<std::string> m_texts;
};

}  // namespace velmora
