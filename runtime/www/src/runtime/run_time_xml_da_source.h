#pragma once
// The XML-DA service's view of the running gateway: every lookup goes through
// the runtime manager, tag states are copied under each tag's own lock.
#include "xmlda/subscription_registry.h"
#include "xmlda/xml_da_source.h"

namespace velmora {
class CRunTimeManager;
}

namespace velmora::www {

// Runtime profile value (section "WebServer") with the VendorInfo text of GetStatus.
inline constexpr const char* kVendorInfoSetting = "VendorInfo";
inline constexpr const char* kDefaultVendorInfo = "Velmora-Tessaly";
// Runtime profile values (section "WebServer") with the subscription limits.
inline constexpr const char* kMaxSubscriptionsSetting = "MaxSubscriptions";
inline constexpr const char* kMaxSubscribedItemsSetting = "MaxSubscribedItems";
inline constexpr const char* kMaxSubscriptionsPerAddressSetting = "MaxSubscriptionsPerAddress";
inline constexpr const char* kMaxSubscribedItemsPerAddressSetting = "MaxSubscribedItemsPerAddress";
// The least expiry interval of a subscription, in seconds.
inline constexpr const char* kLeastSubscriptionPingRateSetting = "LeastSubscriptionPingRate";

// The subscription limits of the runtime profile; where missing, the defaults,
// and for one client address a quarter of the totals.
SubscriptionLimits ReadSubscriptionLimits();

class CRunTimeXmlDaSource final : public IXmlDaSource {
public:
    explicit CRunTimeXmlDaSource(CRunTimeManager& manager) : m_manager(manager) {}

    XmlDaTag FindTag(std::string_view itemName) override;
    void ReadTag(XmlDaTag tag, XmlDaItem& item) override;
    uint32_t TagVersion(XmlDaTag tag) override;
    uint64_t ProjectGeneration() override;
    XmlDaWriteResult QueueValueWrite(std::string_view itemName, std::string_view valueText) override;
    std::vector<XmlDaBrowseElement> ListBranches(std::string_view path) override;
    std::vector<XmlDaBrowseElement> ListItems(std::string_view path) override;
    XmlDaStatus Status() override;

private:
    CRunTimeManager& m_manager;
};

}  // namespace velmora::www
