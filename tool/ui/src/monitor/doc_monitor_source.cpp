/*
 * Stands between the monitor and the document: it tells where to read and which tags are wanted,
 * and puts the values that arrive into the model. Methods that touch the model hold its lock until
 * they return and hand out copies, so callers keep nothing that points into it.
 */
#include "monitor/doc_monitor_source.h"

#include "common/web_port.h"
#include "document/doc.h"
#include "tag/tag_item.h"
#include "views/tag_view.h"

namespace velmora::tool {

bool CDocMonitorSource::IsMonitoring() { return m_doc.IsMonitoring(); }

client::SoapTarget CDocMonitorSource::Target() {
    auto lock = m_doc.LockModel();
    const CProjectModel& model = m_doc.Model();
    // Zero means no port was told, and the port then follows from the document's choice; any other
    // value wins over it.
    const uint16_t toldPort = m_gatewayPort.load();
    const auto gatewayPort = toldPort != 0 ? toldPort : static_cast<uint16_t>(WebPortOfChoice(model.Servers.WhichPort));
    return {m_doc.IsLocalMode(), model.Servers.WhichPort, model.Settings.GatewayIP, gatewayPort};
}

std::vector<std::string> CDocMonitorSource::ShownTagNames() {
    // A missing or hidden view wants no tags, so the lock is not taken.
    if (!m_view || !m_view->IsVisibleNow()) return {};
    auto lock = m_doc.LockModel();
    return m_view->ShownFullNames();
}

std::vector<std::string> CDocMonitorSource::StatusAndVariableNames() {
    // Counts every ask, even one that yields nothing; the second counter below rises only when
    // there are names to read.
    ++m_statusAndVariableAsks;
    if (!m_variablesShown) return {};
    auto lock = m_doc.LockModel();
    std::vector<std::string> names;
    m_doc.Model().ForEachDevice([&names](const CDeviceNode& device) {
        // Devices without a status tag are passed over.
        if (const CTagItem* status = device.GetStatusTag()) names.push_back(status->Name);
    });
    for (const CTagItem* variable : m_doc.Model().Variables().Tags()) names.push_back(variable->Name);
    if (!names.empty()) ++m_statusAndVariableReads;
    return names;
}

bool CDocMonitorSource::ShowDriverFrames() { return !m_view || m_view->ShowDriverFrames(); }

void CDocMonitorSource::SetTagValue(const std::string& fullName, const std::string& value, uint16_t quality,
                                    const std::string& timestamp) {
    auto lock = m_doc.LockModel();
    // A name no longer in the document is ignored and its value dropped.
    if (CTagItem* tag = m_doc.FindItemByFullName(fullName)) tag->SetValue(value, quality, timestamp);
}

std::optional<std::string> CDocMonitorSource::TagName(const std::string& fullName) {
    auto lock = m_doc.LockModel();
    const CTagItem* tag = m_doc.FindItemByFullName(fullName);
    if (!tag) return std::nullopt;
    return tag->Name;
}

}  // namespace velmora::tool
