#pragma once
// What the XML-DA service needs from the runtime: tag lookups by full name,
// the tag texts, browse lists, queued value writes and the status texts.
// The runtime manager plugs in through a thin adapter.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::www {

// A tag value as the runtime stores it, enough to tell whether it changed.
struct XmlDaValue {
    uint16_t type = 0;  // 0 empty, 1 Boolean .. 8 String
    long long integer = 0;  // Boolean, Word, Short, DWord, Long
    double real = 0.0;      // Float, Double
    std::optional<std::string> text;  // String
};

// Whether the value is the one of these parts (a String's text, or none), as a
// reader keeps them: equal by type and value; Float and Double bit for bit (any
// change counts, a NaN equals only the same NaN); a String without text equals nothing.
bool ValueIs(const XmlDaValue& value, uint16_t type, long long integer, double real, const std::string* text);

// One tag's state, copied under the tag's own lock.
struct XmlDaItem {
    uint16_t itemType = 0;   // type code the service reports (1 for a bit tag, 6 when scaled)
    std::string valueText;
    uint16_t quality = 64;
    std::string timeStamp;  // "%d-%02d-%02dT%02d:%02d:%02d", local time
    bool writable = false;
    uint32_t scanRate = 0;  // read delay of the owning device, ms
    std::string description;
    XmlDaValue value;
    uint32_t version = 0;  // the tag's version this state belongs to (see TagVersion)
};

struct XmlDaBrowseElement {
    std::string name;
    std::string itemName;
    bool isItem = false;
};

struct XmlDaStatus {
    std::string productVersion;
    std::string startTime;  // "%Y-%m-%dT%H:%M:%S", local time
    std::string vendorInfo;
};

// What became of a queued value write.
enum class XmlDaWriteResult { kQueued, kUnknownItem, kBadType, kOutOfRange };

// A tag that a name found, read again without a lookup while the source's
// project generation stays the same.
using XmlDaTag = const void*;

class IXmlDaSource {
public:
    virtual ~IXmlDaSource() = default;
    // The tag a full name finds; none when it finds none.
    virtual XmlDaTag FindTag(std::string_view itemName) = 0;
    // Fills the item with the tag's state. Callers that read many tags pass the
    // same item each time, so that its texts keep their room.
    virtual void ReadTag(XmlDaTag tag, XmlDaItem& item) = 0;
    // A count that moves on with every change of the tag's state, read without
    // the tag's lock; what ReadTag gave for a version stays right while the
    // count stays. Never 0.
    virtual uint32_t TagVersion(XmlDaTag tag) = 0;
    // Changes whenever tags may have come or gone (a project load).
    virtual uint64_t ProjectGeneration() = 0;
    // FindTag and ReadTag; false, with the item untouched, when the name finds none.
    bool FindItem(std::string_view itemName, XmlDaItem& item) {
        const XmlDaTag tag = FindTag(itemName);
        if (tag) ReadTag(tag, item);
        return tag != nullptr;
    }
    // Queues a value write for the tag of that name, unless the name finds no tag
    // or the text is no number of the tag's type or outside its range.
    virtual XmlDaWriteResult QueueValueWrite(std::string_view itemName, std::string_view valueText) = 0;
    // Branches below the node a path names; an empty path, or one naming no node, is the root.
    virtual std::vector<XmlDaBrowseElement> ListBranches(std::string_view path) = 0;
    // Items below the node a path names (same path rule).
    virtual std::vector<XmlDaBrowseElement> ListItems(std::string_view path) = 0;
    virtual XmlDaStatus Status() = 0;
};

}  // namespace velmora::www
