#pragma once
// One memory tag "a" that the benchmark's scripts read and set.
#include <string>

#include "script/script_host.h"

namespace velmora::bench {

// Five calls of script functions a run: read, set, quality, date and time texts.
inline constexpr const char* kFiveCallScript =
    "var n = Number(ReadFromTag('a')) + 1; SetTagValue('a', n); var t = GetTimeStr(true);"
    " if (GetTagQuality('a') != 192) alert('bad'); var d = GetDayStr();";

class BenchHost final : public IScriptHost {
public:
    std::optional<ScriptTagState> ReadTag(const std::string&) override { return m_tag; }
    bool SetTagValue(const std::string&, const std::string& text) override {
        m_tag.valueText = text;
        return true;
    }
    void StoreMemoryValue(const std::string&, const std::string& text) override { m_tag.valueText = text; }
    size_t PendingCommands() override { return 0; }
    void QueueValueWrite(const std::string&, const std::string&) override {}
    void SaveToHistory(const std::string&) override {}
    bool HasInitialValue(const std::string&) override { return false; }

private:
    ScriptTagState m_tag{true, 5, 192, "0", 0};
};

}  // namespace velmora::bench
