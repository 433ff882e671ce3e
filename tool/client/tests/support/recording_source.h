/*
 * Gives monitor code a project made of plain fields: the test fills them in, the monitor reads
 * them through IMonitorSource, and whatever it stores comes back to the test through Value. The
 * stored values are guarded by a mutex, so a test can look at them while another thread stores
 * more.
 */
#pragma once
// A monitored project for tests: fixed names and target, the values the
// monitor stores kept by full name, tag names known by a set.
#include <map>
#include <mutex>
#include <set>

#include "monitor/monitor_source.h"

namespace velmora::client::testing {

struct StoredValue {
    std::string value;
    uint16_t quality = 0;
    std::string timestamp;
    int updates = 0;
};

class CRecordingSource : public IMonitorSource {
public:
    bool IsMonitoring() override { return monitoring; }
    SoapTarget Target() override {
        std::lock_guard lock(m_mutex);
        return target;
    }
    std::vector<std::string> ShownTagNames() override { return shown; }
    std::vector<std::string> StatusAndVariableNames() override { return statusAndVariables; }
    bool ShowDriverFrames() override { return driverFrames; }
    void SetTagValue(const std::string& fullName, const std::string& value, uint16_t quality,
                     const std::string& timestamp) override {
        std::lock_guard lock(m_mutex);
        // A new name starts with zero updates. The right side is built from the old count before
        // it overwrites the entry, so the first store gives 1 and the next 2.
        StoredValue& stored = m_values[fullName];
        stored = {value, quality, timestamp, stored.updates + 1};
    }
    std::optional<std::string> TagName(const std::string& fullName) override {
        if (!known.count(fullName)) return std::nullopt;
        // "P.C.D.T" gives "T". Without a dot rfind returns npos, which plus one wraps to 0, so the
        // whole name is returned.
        return fullName.substr(fullName.rfind('.') + 1);
    }

    StoredValue Value(const std::string& fullName) {
        std::lock_guard lock(m_mutex);
        // A name that was never stored gives an empty value with zero updates, so a test can tell
        // it from one stored as empty.
        return m_values[fullName];
    }

    // Set before the monitor starts.
    std::atomic<bool> monitoring{true};
    std::atomic<bool> driverFrames{true};
    SoapTarget target;
    std::vector<std::string> shown;
    std::vector<std::string> statusAndVariables;
    std::set<std::string> known;

private:
    std::mutex m_mutex;
    std::map<std::string, StoredValue> m_values;
};

}  // namespace velmora::client::testing
