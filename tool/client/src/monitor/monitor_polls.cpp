/*
 * Carries out the monitor's calls against the target the source names at that moment: tag values,
 * frame lists and single value writes. Values go back into the source by name, while frame records
 * and write outcomes go to the event log. A finished read or fetch is followed by a pause, which
 * sets the pace for a caller that loops.
 */
#include "monitor/monitor_polls.h"

#include <climits>

#include "common/number_text.h"
#include "log/event_log.h"
#include "monitor/queued_task.h"
#include "text/tool_strings.h"

namespace velmora::client {
namespace {

// Pauses unless the stop comes first; false on stop.
bool Pause(const CWakeSignal& stop, std::chrono::milliseconds time) {
    return WaitFor(-1, 0, stop, time) != WaitResult::kWoken;
}

// The id after the last record: its ActorID plus one; records without a
// number as id count one each.
int NextFrameId(int from, const std::vector<CAlarmRecord>& records) {
    if (records.empty()) return from;
    const std::optional<long long> last = ParseInteger(records.back().actorId);
    // A last id of "41" gives 42. INT_MAX is left out because one more would not fit an int. From
    // 10, three records with an unusable last id give 13.
    if (last && *last >= 0 && *last < INT_MAX) return static_cast<int>(*last + 1);
    return from + static_cast<int>(records.size());
}

}  // namespace

void ReadTagValues(IMonitorSource& source, const std::vector<std::string>& names, const CWakeSignal& stop,
                   std::size_t batch) {
    // 120 names in batches of 51 go out as 51, 51 and 18. The batch must not be 0, or first would
    // never advance.
    for (std::size_t first = 0; first < names.size() && !stop.Raised(); first += batch) {
        const std::size_t count = std::min(batch, names.size() - first);
        const std::vector<std::string> batch(names.begin() + first, names.begin() + first + count);
        CReadResponse response;
        if (CallRead(ModeCall(source.Target(), &stop), TagValuesRequest(batch), response) != SoapResult::kOk) {
            // An unanswered batch is not retried: nothing is stored for its tags and the loop
            // moves on to the next.
            Pause(stop, kUnansweredPause);
            continue;
        }
        for (const CItemValue& item : response.items) {
            source.SetTagValue(item.itemName, item.value, item.quality, item.timestamp);
        }
        Pause(stop, kAnsweredPause);
    }
}

void CFramePoller::Reset() {
    m_nextDriverId = 0;
    m_nextServerId = 0;
}

void CFramePoller::Poll(IMonitorSource& source, const CWakeSignal& stop) {
    const bool serverFrames = !source.ShowDriverFrames();
    // A reference, so the update below moves only the list being fetched.
    int& nextId = serverFrames ? m_nextServerId : m_nextDriverId;
    const SoapCall call = ModeCall(source.Target(), &stop);
    CFrameListResponse response;
    const SoapResult result = CallGetFrameList(call, {serverFrames, nextId}, response);
    if (result == SoapResult::kStopped) return;
    if (result != SoapResult::kOk) {
        tool::LogEventFormat(tool::kEventError, tool::kStrWebServiceFailed, {call.url});
    } else {
        for (const CAlarmRecord& record : response.records) {
            CFrameLogTask(record.activeTime, record.source, record.message).Execute();
        }
        // Moves on only after an answer, so a failed fetch asks for the same id next time.
        nextId = NextFrameId(nextId, response.records);
    }
    Pause(stop, kAnsweredPause);
}

bool WriteTagValue(IMonitorSource& source, const std::string& itemName, const std::string& valueText,
                   const CWakeSignal& cancel) {
    CWriteResponse response;
    const SoapResult result =
        CallWrite(ModeCall(source.Target(), &cancel), TagWriteRequest(itemName, valueText), response);
    if (result != SoapResult::kOk || response.items.empty()) {
        tool::LogEventFormat(tool::kEventError, tool::kStrWriteFailed, {itemName});
        // An answer without items is logged as a failure but still returns true, since a reply did
        // come.
        return result == SoapResult::kOk;
    }
    for (const CItemValue& item : response.items) {
        const std::optional<std::string> tagName = source.TagName(item.itemName);
        // Success needs both a tag the project knows and an empty resultId.
        if (tagName && item.resultId.empty()) {
            tool::LogEventFormat(tool::kEventInfo, tool::kStrWriteSucceeded, {*tagName});
        } else {
            tool::LogEventFormat(tool::kEventError, tool::kStrWriteFailed, {itemName});
        }
    }
    return true;
}

}  // namespace velmora::client
