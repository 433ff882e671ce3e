/*
 * Takes the place of the runtime behind the script functions, so that a test can preset tags, let
 * scripts run on other threads and then compare what they asked for. Tags live in one map and
 * requests in one call list, in order of arrival, both guarded by the same mutex. Of the recorded
 * requests only SetTagValue changes the map; the others leave the stored tag as it was. The
 * clock's time of day is set by the test, while its ticks come from the system clock.
 */
#pragma once
// A recording script host over a map of tags, and a settable clock.
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "script/script_clock.h"
#include "script/script_host.h"

namespace velmora::testing {

class FakeScriptHost : public IScriptHost {
public:
    struct Call {
        std::string what, name, text;
        bool operator==(const Call&) const = default;
    };

    // Replaces a tag of the same name, which lets a test reset a value between runs, and records
    // no call.
    void AddTag(const std::string& name, ScriptTagState state) {
        std::lock_guard guard(m_lock);
        m_tags[name] = std::move(state);
    }
    // An unknown name is added here with a default state, so ask only for tags that were added
    // before.
    std::string Value(const std::string& name) {
        std::lock_guard guard(m_lock);
        return m_tags[name].valueText;
    }
    std::vector<Call> Calls() {
        std::lock_guard guard(m_lock);
        return m_calls;
    }
    // Atomic because a test may change it while a script thread is polling it.
    std::atomic<size_t> pendingCommands{0};
    std::atomic<int> initialValueTagCalls{0};
    // Read without the lock in HasInitialValue, so set it before the engine starts.
    std::string initialValueTag;

    std::optional<ScriptTagState> ReadTag(const std::string& name) override {
        std::lock_guard guard(m_lock);
        auto it = m_tags.find(name);
        if (it == m_tags.end()) return std::nullopt;
        return it->second;
    }
    bool SetTagValue(const std::string& name, const std::string& text) override {
        std::lock_guard guard(m_lock);
        // Recorded before the lookup, so a call for an unknown tag is listed too although it
        // returns false.
        m_calls.push_back({"SetTagValue", name, text});
        auto it = m_tags.find(name);
        if (it == m_tags.end()) return false;
        it->second.valueText = text;
        it->second.quality = 192;
        return true;
    }
    void StoreMemoryValue(const std::string& name, const std::string& text) override {
        Record("StoreMemoryValue", name, text);
    }
    size_t PendingCommands() override { return pendingCommands.load(); }
    void QueueValueWrite(const std::string& name, const std::string& text) override {
        Record("QueueValueWrite", name, text);
    }
    void SaveToHistory(const std::string& name) override { Record("SaveToHistory", name, ""); }
    bool HasInitialValue(const std::string& name) override {
        ++initialValueTagCalls;
        return name == initialValueTag;
    }

protected:
    // Takes the lock itself. SetTagValue already holds this non-recursive mutex and therefore
    // appends to the list directly.
    void Record(const char* what, const std::string& name, const std::string& text) {
        std::lock_guard guard(m_lock);
        m_calls.push_back({what, name, text});
    }

    std::mutex m_lock;
    std::map<std::string, ScriptTagState> m_tags;
    std::vector<Call> m_calls;
};

class FakeScriptClock : public IScriptClock {
public:
    // Ticks run on in real time even while Now stands still, so intervals still elapse under a
    // fixed time of day.
    uint32_t TickMs() override { return m_system.TickMs(); }
    std::chrono::system_clock::time_point Now() override {
        std::lock_guard guard(m_lock);
        return m_now;
    }
    void Set(std::chrono::system_clock::time_point now) {
        std::lock_guard guard(m_lock);
        m_now = now;
    }

private:
    CSystemScriptClock m_system;
    std::mutex m_lock;
    std::chrono::system_clock::time_point m_now = std::chrono::system_clock::now();
};

// Today (local time) at the given time of day.
std::chrono::system_clock::time_point TodayAt(int hour, int minute, int second, int milliseconds = 0);

ScriptTagState MemoryTag(int type, std::string value, int quality = 192);
ScriptTagState DeviceTag(int type, std::string value, int quality = 192);

}  // namespace velmora::testing
