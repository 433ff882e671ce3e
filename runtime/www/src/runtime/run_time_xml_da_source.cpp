/*
 * Answers the XML-DA service from the live project tree. Tags are found by name through the
 * manager and handed out as opaque handles, which ReadTag and TagVersion cast back to CRunTag.
 * Reads copy a tag's state into the service's own types, writes are checked and then put on the
 * manager's command queue, and browsing turns tree nodes into plain lists. The subscription limits
 * are read from the runtime profile by a free function that needs no source object.
 */
#include "runtime/run_time_xml_da_source.h"

#include <algorithm>

#include "command/value_text_check.h"
#include "command/value_write_command.h"
#include "common/profile_store.h"
#include "common/time_text.h"
#include "manager/run_time_manager.h"
#include "project/run_channel.h"
#include "project/run_tag.h"
#include "web/web_server_thread.h"

namespace velmora::www {
namespace {

XmlDaValue CopyValue(const TagValue& value) {
    XmlDaValue copy;
    copy.type = value.type;
    switch (value.type) {
    case kTypeBoolean: copy.integer = value.value.boolean; break;
    case kTypeWord: copy.integer = value.value.word; break;
    case kTypeShort: copy.integer = value.value.shortValue; break;
    case kTypeDWord: copy.integer = value.value.dword; break;
    case kTypeLong: copy.integer = value.value.longValue; break;
    case kTypeFloat: copy.real = value.value.floatValue; break;
    case kTypeDouble: copy.real = value.value.doubleValue; break;
    case kTypeString:
        if (value.value.text) copy.text = std::string(TagValueText(value));
        break;
    default: copy.integer = static_cast<long long>(value.value.raw); break;
    }
    return copy;
}

// The type the service reports: a bit of a register is a Boolean, a scaled tag a Float.
uint16_t ReportedType(const CRunTag& tag) {
    // The bit test comes first: a tag with both a sub-address and scaling is reported as Boolean,
    // not Float.
    if (tag.EnableSubAddr() != 0) return kTypeBoolean;
    if (tag.Scaling()) return kTypeFloat;
    return tag.DataType();
}

std::vector<XmlDaBrowseElement> ToBrowseList(std::vector<CBrowseElement>&& list) {
    std::vector<XmlDaBrowseElement> elements;
    elements.reserve(list.size());
    for (CBrowseElement& element : list) {
        elements.push_back({std::move(element.name), std::move(element.itemName), element.isItem});
    }
    return elements;
}

// The tag's name serves both as the shown name and as the item name, so a client can pass it back
// to FindTag.
void AppendItem(std::vector<CBrowseElement>& list, const CRunTag& tag) { list.push_back({tag.Name(), tag.Name(), true}); }

// At the root: every device's communication status tag, then the memory tags.
void ListRootItems(CRunProjectTree& tree, std::vector<CBrowseElement>& list) {
    // Walks drivers, channels and devices in tree order; a device without a status tag adds
    // nothing.
    for (int d = 0; d < tree.DriverCount(); ++d) {
        const CRunDriver& driver = tree.Driver(d);
        for (int c = 0; c < driver.ChildCount(); ++c) {
            const CRunChannel& channel = driver.Channel(c);
            for (int v = 0; v < channel.ChildCount(); ++v) {
                if (const CRunTag* status = channel.Device(v).StatusTag()) AppendItem(list, *status);
            }
        }
    }
    const CRunDevice& variables = tree.Variables();
    for (int t = 0; t < variables.TagCount(); ++t) AppendItem(list, variables.Tag(t));
}

}  // namespace

// The handle is a plain pointer to the tag, so it may be used only while that tag exists.
XmlDaTag CRunTimeXmlDaSource::FindTag(std::string_view itemName) { return m_manager.FindItem(itemName); }

uint64_t CRunTimeXmlDaSource::ProjectGeneration() { return m_manager.TreeGeneration(); }

void CRunTimeXmlDaSource::ReadTag(XmlDaTag handle, XmlDaItem& item) {
    const CRunTag* const tag = static_cast<const CRunTag*>(handle);
    // The value and its texts are taken at one moment, under the tag's lock.
    const TagSnapshot snapshot = tag->SnapshotWithText(item.valueText);
    // itemType comes from the tag's settings, while item.value.type comes from the snapshot, so
    // the two need not agree: a scaled tag reports Float whatever type its value carries.
    item.itemType = ReportedType(*tag);
    item.quality = snapshot.quality;
    item.version = snapshot.version;
    item.value = CopyValue(snapshot.value.Get());
    // Replies hold many time stamps of the same hour, often of the same second;
    // each worker thread keeps its own cache.
    thread_local CRunLocalTimeTexts timeTexts;
    item.timeStamp = timeTexts.Text(snapshot.timeStamp);
    item.writable = tag->Writable() != 0;
    item.scanRate = static_cast<uint32_t>(tag->GetDevice().IntervalDelay());
    item.description = tag->Description();
}

// Reads the version alone, without the copying of value and texts that ReadTag does.
uint32_t CRunTimeXmlDaSource::TagVersion(XmlDaTag handle) { return static_cast<const CRunTag*>(handle)->Version(); }

XmlDaWriteResult CRunTimeXmlDaSource::QueueValueWrite(std::string_view itemName, std::string_view valueText) {
    CRunTag* tag = m_manager.FindItem(itemName);
    if (!tag) return XmlDaWriteResult::kUnknownItem;
    // The text is checked before it is queued, so the caller learns of a bad type or range at
    // once. kQueued says only that the command was added, not that the value has been written.
    switch (CheckValueText(*tag, valueText)) {
    case ValueTextFault::kBadType: return XmlDaWriteResult::kBadType;
    case ValueTextFault::kOutOfRange: return XmlDaWriteResult::kOutOfRange;
    case ValueTextFault::kNone: break;
    }
    AddValueWrite(m_manager.Commands(), tag, valueText);
    return XmlDaWriteResult::kQueued;
}

std::vector<XmlDaBrowseElement> CRunTimeXmlDaSource::ListBranches(std::string_view path) {
    std::vector<CBrowseElement> list;
    // An empty path and a path that names no node both end in the list of drivers, so an unknown
    // path is not reported as an error.
    const CRunNode* node = path.empty() ? nullptr : m_manager.FindNode(path);
    if (node) {
        node->ListChildren(list);
    } else {
        m_manager.ListDrivers(list);
    }
    return ToBrowseList(std::move(list));
}

std::vector<XmlDaBrowseElement> CRunTimeXmlDaSource::ListItems(std::string_view path) {
    std::vector<CBrowseElement> list;
    // As in ListBranches, an unknown path is treated like the root. A driver or channel that is
    // found gives an empty list instead, because it fails the level test below.
    const CRunNode* node = path.empty() ? nullptr : m_manager.FindNode(path);
    if (!node) {
        ListRootItems(m_manager.Tree(), list);
    } else if (node->Level() >= 2) {
        // Devices (level 2) and groups (level 3) hold tags; drivers and channels do not.
        static_cast<const CRunGroup*>(node)->ListTags(list);
    }
    return ToBrowseList(std::move(list));
}

SubscriptionLimits ReadSubscriptionLimits() {
    SubscriptionLimits limits;
    // The value already in limits is the default, so a missing setting leaves it unchanged.
    limits.maxSubscriptions = ReadRunTimeDword(kWebServerSection, kMaxSubscriptionsSetting,
                                               static_cast<uint32_t>(limits.maxSubscriptions));
    limits.maxItems = ReadRunTimeDword(kWebServerSection, kMaxSubscribedItemsSetting,
                                       static_cast<uint32_t>(limits.maxItems));
    // The default is a quarter of the total just read, so the totals must be read first: a total
    // of 100 gives 25, and a total of 3 gives 0, which is raised to 1.
    limits.maxSubscriptionsPerAddress =
        ReadRunTimeDword(kWebServerSection, kMaxSubscriptionsPerAddressSetting,
                         static_cast<uint32_t>(std::max<std::size_t>(1, limits.maxSubscriptions / 4)));
    limits.maxItemsPerAddress = ReadRunTimeDword(kWebServerSection, kMaxSubscribedItemsPerAddressSetting,
                                                 static_cast<uint32_t>(std::max<std::size_t>(1, limits.maxItems / 4)));
    // Clamped while still unsigned, so a huge setting becomes the upper bound instead of turning
    // negative in the cast to int.
    limits.leastPingRateSeconds = static_cast<int>(std::clamp<uint32_t>(
        ReadRunTimeDword(kWebServerSection, kLeastSubscriptionPingRateSetting,
                         static_cast<uint32_t>(limits.leastPingRateSeconds)),
        1, static_cast<uint32_t>(SubscriptionLimits::kMostPingRateSeconds)));
    return limits;
}

XmlDaStatus CRunTimeXmlDaSource::Status() {
    return {"VelmoraRunTime", FormatRunLocalTime(m_manager.StartTime()),
            ReadRunTimeString(kWebServerSection, kVendorInfoSetting, kDefaultVendorInfo)};
}

}  // namespace velmora::www
