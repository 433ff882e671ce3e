/*
 * Tags, browse lists and queued writes sit in maps behind one mutex, which every public method but
 * Status takes. A tag is built by one of the Make functions, stored by SetTag, then found by name
 * and read through the pointer FindTag returns. A write is only noted by QueueValueWrite; the tag
 * keeps its old value until ApplyQueuedWrites runs. Two counters let a reader notice changes: one
 * gives every tag change a version, the other moves when a name is added or removed.
 */
#include "fake_xml_da_source.h"

#include "common/number_text.h"

namespace velmora::www::test {
namespace {

// Fills what the tag kinds share and leaves the value itself to the caller. The type goes into
// value.type too, since SetValueFromText picks the member to set by it.
XmlDaItem MakeTag(uint16_t type, std::string text, uint16_t quality) {
    XmlDaItem item;
    item.itemType = type;
    item.valueText = std::move(text);
    item.quality = quality;
    item.timeStamp = "2024-05-06T07:08:09";
    item.writable = true;
    item.scanRate = 25;
    item.description = "a test tag";
    item.value.type = type;
    return item;
}

// Keeps the text exactly as written and parses it by type: 8 is text, 6 and 7 are real, and all
// others are integer. Writing "42" to a MakeWordTag tag (type 2) sets value.integer to 42.
void SetValueFromText(XmlDaItem& item, const std::string& text) {
    item.valueText = text;
    if (item.value.type == 8) {
        item.value.text = text;
    } else if (item.value.type == 6 || item.value.type == 7) {
        item.value.real = TextToDouble(text);
    } else {
        item.value.integer = TextToInteger(text);
    }
}

}  // namespace

XmlDaItem MakeFloatTag(double value, uint16_t quality) {
    XmlDaItem item = MakeTag(6, FormatGeneral(value), quality);
    item.value.real = value;
    return item;
}

XmlDaItem MakeWordTag(long long value, uint16_t quality) {
    XmlDaItem item = MakeTag(2, std::to_string(value), quality);
    item.value.integer = value;
    return item;
}

XmlDaItem MakeStringTag(const std::string& text, uint16_t quality) {
    XmlDaItem item = MakeTag(8, text, quality);
    item.value.text = text;
    return item;
}

void CFakeXmlDaSource::SetTag(const std::string& name, XmlDaItem item) {
    std::lock_guard lock(m_mutex);
    // Overwrites whatever version the caller's item had. The counter is shared by all tags, so
    // setting A, B and A again gives versions 1, 2 and 3.
    item.version = ++m_changes;
    const auto [tag, added] = m_tags.insert_or_assign(name, std::move(item));
    // Replacing a known tag leaves the generation alone, and pointers from FindTag stay good
    // because the map assigns in place.
    if (added) ++m_generation;
}

void CFakeXmlDaSource::SetTagKeepingVersion(const std::string& name, XmlDaItem item) {
    std::lock_guard lock(m_mutex);
    // Throws std::out_of_range for a name that was never set.
    XmlDaItem& kept = m_tags.at(name);
    item.version = kept.version;
    kept = std::move(item);
}

void CFakeXmlDaSource::RemoveTag(const std::string& name) {
    std::lock_guard lock(m_mutex);
    if (m_tags.erase(name) > 0) ++m_generation;
}

void CFakeXmlDaSource::SetBranches(const std::string& path, std::vector<XmlDaBrowseElement> branches) {
    std::lock_guard lock(m_mutex);
    m_branches[path] = std::move(branches);
}

void CFakeXmlDaSource::SetItems(const std::string& path, std::vector<XmlDaBrowseElement> items) {
    std::lock_guard lock(m_mutex);
    m_items[path] = std::move(items);
}

void CFakeXmlDaSource::ApplyQueuedWrites() {
    std::lock_guard lock(m_mutex);
    for (const auto& [name, text] : m_writes) {
        const auto tag = m_tags.find(name);
        // A tag removed after its write was queued is skipped, and the clear below drops that
        // write.
        if (tag == m_tags.end()) continue;
        SetValueFromText(tag->second, text);
        tag->second.version = ++m_changes;
    }
    m_writes.clear();
}

std::vector<std::pair<std::string, std::string>> CFakeXmlDaSource::QueuedWrites() {
    std::lock_guard lock(m_mutex);
    return m_writes;
}

XmlDaTag CFakeXmlDaSource::FindTag(std::string_view itemName) {
    std::lock_guard lock(m_mutex);
    const auto tag = m_tags.find(itemName);
    // The address is of the map's own node, which later insertions do not move; it must not be
    // used after RemoveTag takes that name.
    return tag == m_tags.end() ? nullptr : &tag->second;
}

void CFakeXmlDaSource::ReadTag(XmlDaTag tag, XmlDaItem& item) {
    std::lock_guard lock(m_mutex);
    item = *static_cast<const XmlDaItem*>(tag);
}

uint32_t CFakeXmlDaSource::TagVersion(XmlDaTag tag) {
    std::lock_guard lock(m_mutex);
    return static_cast<const XmlDaItem*>(tag)->version;
}

uint64_t CFakeXmlDaSource::ProjectGeneration() {
    std::lock_guard lock(m_mutex);
    return m_generation;
}

XmlDaWriteResult CFakeXmlDaSource::QueueValueWrite(std::string_view itemName, std::string_view valueText) {
    std::lock_guard lock(m_mutex);
    if (m_tags.find(itemName) == m_tags.end()) return XmlDaWriteResult::kUnknownItem;
    // Refusal goes by the exact text, whatever the tag, and is looked up after the name, so an
    // unknown item wins over a refused text.
    const auto refused = m_refusedTexts.find(valueText);
    if (refused != m_refusedTexts.end()) return refused->second;
    m_writes.emplace_back(std::string(itemName), std::string(valueText));
    return XmlDaWriteResult::kQueued;
}

void CFakeXmlDaSource::RefuseWriteText(const std::string& valueText, XmlDaWriteResult result) {
    std::lock_guard lock(m_mutex);
    m_refusedTexts[valueText] = result;
}

// The caller must hold m_mutex. A path in neither map gets the root's list; a path with items but
// no branches is known, so its branch list is empty and not the root's.
std::vector<XmlDaBrowseElement> CFakeXmlDaSource::ListOf(
    const std::map<std::string, std::vector<XmlDaBrowseElement>, std::less<>>& lists, std::string_view path) {
    const bool known = m_branches.count(path) > 0 || m_items.count(path) > 0;
    const auto list = lists.find(known ? path : std::string_view());
    return list == lists.end() ? std::vector<XmlDaBrowseElement>{} : list->second;
}

std::vector<XmlDaBrowseElement> CFakeXmlDaSource::ListBranches(std::string_view path) {
    std::lock_guard lock(m_mutex);
    return ListOf(m_branches, path);
}

std::vector<XmlDaBrowseElement> CFakeXmlDaSource::ListItems(std::string_view path) {
    std::lock_guard lock(m_mutex);
    return ListOf(m_items, path);
}

XmlDaStatus CFakeXmlDaSource::Status() { return {"VelmoraRunTime", "2024-05-06T07:00:00", "Velmora test vendor"}; }

}  // namespace velmora::www::test
