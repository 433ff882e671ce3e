#pragma once
// The XML-DA service's view of the running gateway: every lookup goes through
// the runtime manager, tag states are copied under each tag's own lock.
#include "xmlda/xml_da_source.h"

namespace velmora {
class CRunTimeManager;
}

namespace velmora::www {

// Runtime profile value (section "WebServer") with the VendorInfo text of GetStatus.
inline constexpr const char* kVendorInfoSetting = "VendorInfo";
inline constexpr const char* kDefaultVendorInfo = "Velmora-Tessaly";

class CRunTimeXmlDaSource final : public IXmlDaSource {
public:
    explicit CRunTimeXmlDaSource(CRunTimeManager& manager) : m_manager(manager) {}

    std::optional<XmlDaItem> FindItem(std::string_view itemName) override;
    bool QueueValueWrite(std::string_view itemName, std::string_view valueText) override;
    std::vector<XmlDaBrowseElement> ListBranches(std::string_view path) override;
    std::vector<XmlDaBrowseElement> ListItems(std::string_view path) override;
    XmlDaStatus Status() override;

private:
    CRunTimeManager& m_manager;
};

}  // namespace velmora::www
