// Subscribe, SubscriptionPolledRefresh and SubscriptionCancel.
#include <algorithm>

#include "xmlda/soap_writer.h"
#include "xmlda/xml_da_items.h"
#include "xmlda/xml_da_service.h"

namespace velmora::www {
namespace {

uint32_t ExpiryIntervalMs(int pingRateSeconds, const SubscriptionLimits& limits) {
    // A rate below the least, zero and negative ones included, is raised to it, and one above the
    // most is lowered. The limits keep the product within range: 30 seconds, if allowed, become
    // 30000 ms.
    return static_cast<uint32_t>(std::clamp(pingRateSeconds, limits.leastPingRateSeconds,
                                            SubscriptionLimits::kMostPingRateSeconds)) *
           1000u;
}

// Subscribe's reply item when values are not returned: no state yet, so no type.
void WriteItemWithoutValue(CXmlTextWriter& element, const XmlDaOptions& options, std::string_view clientHandle,
                           std::string_view itemName) {
    element.AttributeIfNotEmpty("ClientItemHandle", clientHandle);
    if (options.returnItemName) element.Attribute("ItemName", itemName);
    // An empty value with bad quality keeps the item's usual shape while telling the client that
    // there is nothing to use yet.
    element.TextElement("Value", "");
    element.Open("Quality");
    element.Attribute("QualityField", "bad");
    element.Close();
}

}  // namespace

std::string CXmlDaService::Subscribe(const CSoapRequest& request) {
    std::unique_lock lock(m_soapLock);
    // Expired subscriptions go first, so that they do not take up room when Add checks the limits
    // below.
    m_subscriptions.PurgeExpired(m_ticks());
    const pugi::xml_node operation = request.Operation("Subscribe");
    const bool returnValues = BoolAttribute(operation, "ReturnValuesOnReply");
    const XmlDaOptions options = ReadOptions(ChildAnyCase(operation, "Options"));
    const pugi::xml_node itemList = ChildAnyCase(operation, "ItemList");

    // A copy of the handle stays here because the subscription is moved into the registry before
    // the reply is written.
    const std::string handle = m_subscriptions.NewHandle();
    const uint32_t now = m_ticks();
    auto subscription = std::make_unique<CSubscription>(handle, request.ClientAddress(), now,
                                                        ExpiryIntervalMs(IntAttribute(operation, "SubscriptionPingRate"), m_subscriptions.Limits()));
    // One entry for each Items element, unknown names included, so that the second loop can pair
    // them by position. For A, an unknown X and B it holds A, none, B, while the subscription
    // holds only A and B; B's place there is 1, not 2.
    std::vector<std::optional<XmlDaItem>> found;
    for (pugi::xml_node item = itemList.child("Items"); item; item = item.next_sibling("Items")) {
        XmlDaItem state;
        const bool known = FindReplyItem(m_source, TextAttribute(item, "ItemName"), state);
        found.push_back(known ? std::optional(std::move(state)) : std::nullopt);
        if (!found.back()) continue;
        CSubscribedItem& subscribed =
            subscription->AddItem(TextAttribute(item, "ItemName"), TextAttribute(item, "ClientItemHandle"));
        // Only a value that this reply carries is remembered as told. Without ReturnValuesOnReply
        // the item has been told nothing, and reporting its state is left to the refreshes.
        if (returnValues) subscribed.Remember(found.back()->value, found.back()->quality);
    }
    // Past a limit of the registry or of the client's address nothing is kept and every found item reports the lack of room.
    const bool added = m_subscriptions.Add(std::move(subscription), now);

    CSoapTextReply reply(m_maxReplyBytes);
    CXmlTextWriter& response = reply.Body();
    AddResponse(response, "Subscribe");
    // The handle goes in before FinishResponse, with the response's other attributes. When there
    // was no room it is empty, so the client gets nothing to poll with.
    response.Attribute("ServerSubHandle", added ? handle : std::string());
    FinishResponse(response);
    AddResultHeader(response, "Subscribe", options.clientRequestHandle);
    response.Open("RItemList");
    response.Attribute("RevisedSamplingRate", "1000");
    CXmlDaErrors errors;
    // Steps along with the XML items; both loops must pick the same elements or states would go to
    // the wrong names.
    auto result = found.begin();
    for (pugi::xml_node item = itemList.child("Items"); item; item = item.next_sibling("Items"), ++result) {
        const std::string name = TextAttribute(item, "ItemName");
        const std::string clientHandle = TextAttribute(item, "ClientItemHandle");
        response.Open("Items");
        response.Open("ItemValue");
        // Tested before the lack of room, so an unknown name is reported as unknown even when the
        // subscription was refused.
        if (!*result) {
            WriteUnknownItem(response, clientHandle, name);
            errors.AddUnknownItem(options.returnErrorText);
        } else if (!added) {
            WriteItemError(response, clientHandle, name, kOutOfMemory);
            errors.AddOutOfMemory(options.returnErrorText);
        } else if (returnValues) {
            WriteItemValue(response, options, clientHandle, name, **result);
        } else {
            WriteItemWithoutValue(response, options, clientHandle, name);
        }
        response.Close();
        response.Close();
    }
    response.Close();
    errors.Write(response);
    return reply.Text();
}

std::string CXmlDaService::SubscriptionPolledRefresh(const CSoapRequest& request) {
    // The list of told values is dropped here, so a caller of this form cannot hand it to Untell.
    return PolledRefresh(request).text;
}

CRefreshReply CXmlDaService::PolledRefresh(const CSoapRequest& request) {
    // Held alone, although tags are only read, because a refresh changes what the subscriptions
    // remember. It also keeps the plain pointers gathered below valid until the end.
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
    // The children are walked one by one because the handle elements are matched whatever their
    // case.
    for (pugi::xml_node child = operation.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !EqualsIgnoreCase(child.name(), "ServerSubHandles")) continue;
        const std::string text = child.child_value();
        // Duplicates are told by the subscription found, not by its text. Naming h1, h2, h1 gives
        // two lists, in the order of first mention.
        if (CSubscription* subscription = m_subscriptions.Find(text)) {
            // A subscription named again is reported once, under its first text.
            const bool named = std::any_of(live.begin(), live.end(),
                                           [&](const Live& entry) { return entry.subscription == subscription; });
            if (!named) live.push_back({text, subscription});
        } else {
            // Texts that find nothing are not merged: one named twice is listed twice.
            invalid.push_back(text);
        }
    }

    CSoapTextReply reply(m_maxReplyBytes);
    CXmlTextWriter& response = reply.Body();
    AddResponse(response, "SubscriptionPolledRefresh");
    FinishResponse(response);
    AddResultHeader(response, "SubscriptionPolledRefresh", options.clientRequestHandle);
    for (const std::string& text : invalid) response.TextElement("InvalidServerSubHandles", text);
    CXmlDaErrors errors;
    XmlDaItem found;
    std::vector<ToldValue> told;
    // Runs parallel to told: entry i of both concerns the same item. The pointers hold because no
    // items are added during a refresh.
    std::vector<CSubscribedItem*> toldItems;
    for (const Live& entry : live) {
        // Done for each live subscription named, whether or not one of its items has changed.
        entry.subscription->Touch(m_ticks());
        response.Open("RItemList");
        response.Attribute("SubscriptionHandle", entry.handleText);
        std::vector<CSubscribedItem>& items = entry.subscription->Items();
        for (std::size_t index = 0; index < items.size(); ++index) {
            CSubscribedItem& item = items[index];
            const std::string_view name = entry.subscription->ItemName(item);
            const std::string_view clientHandle = entry.subscription->ClientItemHandle(item);
            // A name that no longer finds a tag is reported on every refresh, with or without
            // ReturnAllItems, and is not entered in told. The item keeps its place, so the indexes
            // of the others still fit.
            if (!FindReplyItem(m_source, name, found)) {
                response.Open("Items");
                WriteUnknownItem(response, clientHandle, name);
                response.Close();
                errors.AddUnknownItemOfRefresh(options.returnErrorText);
                continue;
            }
            // Only value and quality are compared, so a newer time stamp alone does not bring the
            // item into the reply. A subscription without changes still gets its RItemList, left
            // empty.
            if (!returnAll && item.Unchanged(found.value, found.quality)) continue;
            // The old value must be taken now, before Remember overwrites it. If 5 was last told
            // and the tag holds 7, the entry has value 7 and before 5.
            told.push_back({entry.subscription->Handle(), index, found.value, found.quality, item.LastValue(),
                            item.LastQuality()});
            toldItems.push_back(&item);
            response.Open("Items");
            WriteItemValue(response, options, clientHandle, name, found);
            response.Close();
        }
        response.Close();
    }
    errors.Write(response);
    // What the reply reports counts as told only once the whole reply is built.
    std::string text = reply.Text();
    // Should the reply grow too large, the exception passes this loop by and the next refresh
    // reports the same changes again.
    for (std::size_t i = 0; i < told.size(); ++i) toldItems[i]->Remember(told[i].value, told[i].quality);
    return {std::move(text), std::move(told)};
}

void CXmlDaService::Untell(const std::vector<ToldValue>& told) {
    std::unique_lock lock(m_soapLock);
    // Entries of one subscription lie together, so the pointer is reused until the handle changes.
    // It is looked up anew in each call because the lock was free since the refresh and the
    // subscription may be gone.
    CSubscription* subscription = nullptr;
    for (const ToldValue& value : told) {
        if (!subscription || subscription->Handle() != value.handle) subscription = m_subscriptions.Find(value.handle);
        // Ended since, or told something newer by another refresh: nothing to give back.
        if (!subscription) continue;
        // The index still fits because items are added only in Subscribe, before the subscription
        // is registered.
        CSubscribedItem& item = subscription->Items()[value.item];
        // With 7 told and 5 before, an item still remembering 7 goes back to 5, and the next
        // refresh sees a difference and reports 7. If another refresh has told 9 meanwhile, the 9
        // stays.
        if (item.Unchanged(value.value, value.quality)) item.Remember(value.before, value.qualityBefore);
    }
}

std::string CXmlDaService::SubscriptionCancel(const CSoapRequest& request) {
    std::unique_lock lock(m_soapLock);
    const pugi::xml_node operation = request.Operation("SubscriptionCancel");
    // The outcome is not looked at: a handle that names no subscription gets the same reply as one
    // just cancelled.
    m_subscriptions.Remove(TextAttribute(operation, "ServerSubHandle"));

    CSoapTextReply reply(m_maxReplyBytes);
    CXmlTextWriter& response = reply.Body();
    AddResponse(response, "SubscriptionCancel");
    // This reply has no result header, so the client's handle is returned as an attribute of the
    // response element, before FinishResponse.
    response.Attribute("ClientRequestHandle", TextAttribute(operation, "ClientRequestHandle"));
    FinishResponse(response);
    return reply.Text();
}

}  // namespace velmora::www
