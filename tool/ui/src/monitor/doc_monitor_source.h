#pragma once
// What monitoring reads from the open project: the tag view's shown tags, the
// status tags and internal variables while their window is open, and where the
// runtime answers. Names are copied and values stored under the model lock,
// so the monitor thread never holds a tag that an edit could delete.
#include <atomic>
#include <cstdint>

#include "monitor/monitor_source.h"

namespace velmora::tool {

class CDoc;
class CTagView;

class CDocMonitorSource : public client::IMonitorSource {
public:
    // The view may be null (no shown tags); it must outlive the source's use.
    CDocMonitorSource(CDoc& doc, const CTagView* view) : m_doc(doc), m_view(view) {}

    // The internal-variable window tells when it opens and closes.
    void SetVariablesShown(bool shown) { m_variablesShown = shown; }
    // The port a remote gateway answers on; unless told, the one the
    // project's web-port choice gives its web server.
    void SetGatewayPort(uint16_t port) { m_gatewayPort = port; }
    // How often the monitor asked for the status tags and variables, and how
    // often it was given names to read.
    unsigned StatusAndVariableAsks() const { return m_statusAndVariableAsks; }
    unsigned StatusAndVariableReads() const { return m_statusAndVariableReads; }

    bool IsMonitoring() override;
    client::SoapTarget Target() override;
    std::vector<std::string> ShownTagNames() override;
    std::vector<std::string> StatusAndVariableNames() override;
    bool ShowDriverFrames() override;
    void SetTagValue(const std::string& fullName, const std::string& value, uint16_t quality,
                     const std::string& timestamp) override;
    std::optional<std::string> TagName(const std::string& fullName) override;

private:
    CDoc& m_doc;
    const CTagView* m_view;
    std::atomic<bool> m_variablesShown{false};
    std::atomic<uint16_t> m_gatewayPort{0};  // 0: the project's choice
    std::atomic<unsigned> m_statusAndVariableAsks{0};
    std::atomic<unsigned> m_statusAndVariableReads{0};
};

}  // namespace velmora::tool
