// Subscribe, SubscriptionPolledRefresh and SubscriptionCancel.
#include <algorithm>

#include "xmlda/soap_writer.h"
#include "xmlda/xml_da_items.h"
#include "xmlda/xml_da_service.h"

namespace velmora::www {
namespace {

constexpr int kMinimumPingRateSeconds = 15;
// An hour: a client that stays away longer subscribes again.
constexpr int kMaximumPingRateSeconds = 3600;

uint32_t ExpiryIntervalMs(int pingRateSeconds) {
    return static_cast<uint32_t>(std::clamp(pingRateSeconds, kMinimumPingRateSeconds, kMaximumPingRateSeconds)) *
           1000u;
}

// Subscribe's reply item when values are not returned: no state yet.
void WriteItemWithoutValue(pugi::xml_node element, const XmlDaOptions& options, std::string_view clientHandle,
                           std::string_view itemName) {
    AddAttributeIfNotEmpty(element, "ClientItemHandle", clientHandle);
    AddAttribute(element, "ValueTypeQualifier", "");
    if (options.returnItemName) AddAttribute(element, "ItemName", itemName);
    AddAttribute(element.append_child("Value"), "xsi:type", "");
    AddAttribute(element.append_child("Quality"), "QualityField", "bad");
}

}  // namespace

std::string CXmlDaService::Subscribe(const CSoapRequest& request) {
    std::unique_lock lock(m_soapLock);
    m_subscriptions.PurgeExpired(m_ticks());
    const pugi::xml_node operation = request.Operation("Subscribe");
    const bool returnValues = BoolAttribute(operation, "ReturnValuesOnReply");
    const XmlDaOptions options = ReadOptions(ChildAnyCase(operation, "Options"));
    const pugi::xml_node itemList = ChildAnyCase(operation, "ItemList");

    const uint32_t handle = m_subscriptions.NewHandle();
    auto subscription = std::make_unique<CSubscription>(handle, m_ticks(),
                                                        ExpiryIntervalMs(IntAttribute(operation, "SubscriptionPingRate")));
    std::vector<std::optional<XmlDaItem>> found;
    for (pugi::xml_node item = itemList.child("Items"); item; item = item.next_sibling("Items")) {
        found.push_back(m_source.FindItem(TextAttribute(item, "ItemName")));
        if (!found.back()) continue;
        CSubscribedItem subscribed;
        subscribed.itemName = TextAttribute(item, "ItemName");
        subscribed.clientItemHandle = TextAttribute(item, "ClientItemHandle");
        if (returnValues) {
            subscribed.lastValue = found.back()->value;
            subscribed.lastQuality = found.back()->quality;
        }
        subscription->Items().push_back(std::move(subscribed));
    }
    // Past a limit nothing is kept and every found item reports the lack of room.
    const bool added = m_subscriptions.Add(std::move(subscription));

    CSoapReplyWriter writer;
    pugi::xml_node response = AddResponse(writer.Body(), "Subscribe");
    AddAttribute(response, "ServerSubHandle", added ? std::to_string(handle) : std::string());
    FinishResponse(response);
    AddResultHeader(response, "Subscribe", options.clientRequestHandle);
    pugi::xml_node replyItems = response.append_child("RItemList");
    AddAttribute(replyItems, "RevisedSamplingRate", "1000");
    CXmlDaErrors errors;
    auto result = found.begin();
    for (pugi::xml_node item = itemList.child("Items"); item; item = item.next_sibling("Items"), ++result) {
        const std::string name = TextAttribute(item, "ItemName");
        const std::string clientHandle = TextAttribute(item, "ClientItemHandle");
        pugi::xml_node element = replyItems.append_child("Items").append_child("ItemValue");
        if (!*result) {
            WriteUnknownItem(element, clientHandle, name);
            errors.AddUnknownItem(options.returnErrorText);
        } else if (!added) {
            WriteItemError(element, clientHandle, name, kOutOfMemory);
            errors.AddOutOfMemory(options.returnErrorText);
        } else if (returnValues) {
            WriteItemValue(element, options, clientHandle, name, **result);
        } else {
            WriteItemWithoutValue(element, options, clientHandle, name);
        }
    }
    errors.Write(response);
    return writer.Text();
}

std::string CXmlDaService::SubscriptionPolledRefresh(const CSoapRequest& request) {
    std::unique_lock lock(m_soapLock);
    const pugi::xml_node operation = request.Operation("SubscriptionPolledRefresh");
    const bool returnAll = BoolAttribute(operation, "ReturnAllItems");
    const XmlDaOptions options = ReadOptions(ChildAnyCase(operation, "Options"));

    struct Live {
        std::string handleText;
        CSubscription* subscription;
    };
    std::vector<std::string> invalid;
    std::vector<Live> live;
    for (pugi::xml_node child = operation.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !EqualsIgnoreCase(child.name(), "ServerSubHandles")) continue;
        const std::string text = child.child_value();
        if (CSubscription* subscription = m_subscriptions.Find(LeadingInteger(text))) {
            live.push_back({text, subscription});
        } else {
            invalid.push_back(text);
        }
    }

    CSoapReplyWriter writer;
    pugi::xml_node response = AddResponse(writer.Body(), "SubscriptionPolledRefresh");
    FinishResponse(response);
    AddResultHeader(response, "SubscriptionPolledRefresh", options.clientRequestHandle);
    for (const std::string& text : invalid) AddTextElement(response, "InvalidServerSubHandles", text);
    CXmlDaErrors errors;
    for (const Live& entry : live) {
        entry.subscription->Touch(m_ticks());
        pugi::xml_node list = response.append_child("RItemList");
        AddAttribute(list, "SubscriptionHandle", entry.handleText);
        for (CSubscribedItem& item : entry.subscription->Items()) {
            const std::optional<XmlDaItem> found = m_source.FindItem(item.itemName);
            if (!found) {
                WriteUnknownItem(list.append_child("Items"), item.clientItemHandle, item.itemName);
                errors.AddUnknownItemOfRefresh(options.returnErrorText);
                continue;
            }
            if (!returnAll && found->quality == item.lastQuality && ValuesEqual(found->value, item.lastValue)) continue;
            item.lastValue = found->value;
            item.lastQuality = found->quality;
            WriteItemValue(list.append_child("Items"), options, item.clientItemHandle, item.itemName, *found);
        }
    }
    errors.Write(response);
    return writer.Text();
}

std::string CXmlDaService::SubscriptionCancel(const CSoapRequest& request) {
    std::unique_lock lock(m_soapLock);
    const pugi::xml_node operation = request.Operation("SubscriptionCancel");
    m_subscriptions.Remove(LeadingInteger(TextAttribute(operation, "ServerSubHandle")));

    CSoapReplyWriter writer;
    pugi::xml_node response = AddResponse(writer.Body(), "SubscriptionCancel");
    AddAttribute(response, "ClientRequestHandle", TextAttribute(operation, "ClientRequestHandle"));
    FinishResponse(response);
    return writer.Text();
}

}  // namespace velmora::www
