/*
 * Loads the project's script list from XML and decides when a cyclic or at-time script is due. The
 * loader builds plain records; the two tests then judge one script each: the interval test against
 * a millisecond tick, changing the script's bookkeeping, the time test against local wall-clock
 * time, changing nothing.
 */
#include "script/run_script.h"

#include <cstdio>
#include <ctime>

#include "common/xml_attributes.h"
#include "common/xml_document.h"

namespace velmora {

std::vector<CRunScript> LoadScriptList(CXmlDocument& document) {
    std::vector<CRunScript> scripts;
    if (!document.FindElement("JSs")) return scripts;
    document.IntoElement();
    while (document.FindElement("script")) {
        CRunScript script;
        script.Interval = ReadIntAttribute(document, "Interval");
        script.ExecuteType = ReadIntAttribute(document, "ExecuteType");
        script.TagName = document.GetAttribute("TagName");
        script.AtTime = document.GetAttribute("AtTime");
        if (document.FindChildElement("js")) script.Text = document.GetChildData();
        scripts.push_back(std::move(script));
    }
    document.OutOfElement();
    return scripts;
}

bool IsDueByInterval(CRunScript& script, uint32_t tick) {
    // The first test is due whatever the interval. With an interval of 250 and a last run at 1000,
    // tick 1200 is not due and 1300 is; 1300 then becomes the last run.
    if (!script.ranOnce) {
        script.ranOnce = true;
        script.lastRunTick = tick;
        return true;
    }
    // A tick below the last one would make the unsigned difference huge; counting restarts from
    // this tick instead.
    if (tick < script.lastRunTick) script.lastRunTick = tick;
    if (tick - script.lastRunTick < static_cast<uint32_t>(script.Interval)) return false;
    script.lastRunTick = tick;
    return true;
}

bool IsDueAtTime(const std::string& atTime, std::chrono::system_clock::time_point now) {
    if (atTime.find(':') == std::string::npos) return false;
    int hour = 0, minute = 0, second = 0;
    // One field is enough, as missing ones stay 0: "8:30" means 08:30:00.
    if (std::sscanf(atTime.c_str(), "%d:%d:%d", &hour, &minute, &second) < 1) return false;
    const std::time_t nowSeconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    if (localtime_r(&nowSeconds, &local) == nullptr) return false;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Lets mktime work out whether daylight saving applies at the target time.
    local.tm_isdst = -1;
    const std::time_t target = std::mktime(&local);
    return target != static_cast<std::time_t>(-1) && target <= nowSeconds && nowSeconds <= target + 1;
}

}  // namespace velmora
