/*
 * Sizes the register blocks of one device at a time and gathers the outcome of checking its tags.
 * CheckDevice adds its findings to two flags that are never set back, so a fresh check needs a new
 * object. Finish reports on all CheckDevice calls made so far and therefore comes last.
 */
#include "registry/register_check.h"

#include <string>

#include "log/event_log.h"
#include "log/system_beep.h"
#include "tag/tag_item.h"
#include "text/tool_strings.h"

namespace velmora::tool {

CRegisterCheck::BlockSizes CRegisterCheck::CheckDevice(UnitId unit, int deviceId, const std::vector<CTagItem*>& tags) {
    BlockSizes sizes{};
    for (int area = 0; area < CModbusRegistry::kAreaCount; ++area) {
        const int highest = m_registry.GetHighestAddress(unit, area);
        if (highest > 0) {
            std::string areaName;
            GetModbusTypeName(area, areaName);
            LogEvent(kEventInfo, TranslateToolText(areaName) + " " +
                                     FillFields(LoadToolString(kStrRegisterNumber),
                                                {std::to_string(highest), std::to_string(deviceId)}));
        }
        // An area without addresses gets the margin too: highest 120 gives 130, highest 0 gives
        // 10.
        sizes[area] = highest + kBlockMargin;
    }
    for (CTagItem* tag : tags) {
        // A failing tag does not end the loop, because the check also registers tags and the
        // history flag needs all of them.
        if (!tag->CheckModbusConflicts()) m_passed = false;
        if (tag->SaveToHistory > 0) m_history = true;
    }
    return sizes;
}

bool CRegisterCheck::Finish() const {
    if (m_passed) {
        LogEventId(kEventInfo, kStrLinkSucceeded);
    } else {
        SystemBeep();
    }
    return m_passed;
}

}  // namespace velmora::tool
