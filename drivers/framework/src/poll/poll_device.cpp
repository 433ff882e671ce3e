/*
 * Owns a device's tags in four lists and drives their reading and writing. Each list stays sorted
 * by address, because the packet planner joins neighbours in a single pass. A poll walks the lists
 * in a fixed order and hands borrowed tag pointers to a poll run; once the device fails to answer,
 * the remaining lists are reported failed without being read. Writes go to a write run, which does
 * its own read-back.
 */
#include "framework/poll_device.h"

#include <algorithm>

#include "framework/address_text.h"
#include "poll/device_poll_run.h"
#include "poll/device_write_run.h"

namespace velmora::drivers {
namespace {

// Both coil areas share one list, and areas not named here fall into the holding registers, so
// tags that differ only in how they are written are read together.
size_t ListIndexOf(int area) {
    switch (area) {
    case kAreaCoil: case kAreaCoilMultiple: return static_cast<size_t>(TagList::kCoils);
    case kAreaDiscreteInput: return static_cast<size_t>(TagList::kDiscreteInputs);
    case kAreaInputRegister: return static_cast<size_t>(TagList::kInputRegisters);
    default: return static_cast<size_t>(TagList::kHoldingRegisters);
    }
}

}  // namespace

CPollDevice::CPollDevice(CChannelIo& io, uint8_t unit, uint32_t readDelayMs, uint32_t writeDelayMs, void* userHandle)
    : m_io(io), m_unit(unit), m_readDelayMs(readDelayMs), m_writeDelayMs(writeDelayMs), m_userHandle(userHandle) {}

CPollDevice::~CPollDevice() = default;

uint8_t CPollDevice::UnitFromText(std::string_view text) {
    uint32_t value = 0;
    // Reading stops at the first character that is not a digit, so "12a" gives 12 and empty text
    // gives 0. Masking keeps the running value small, and the result is the number modulo 256:
    // "257" gives 1.
    for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = (value * 10 + static_cast<uint32_t>(text[i] - '0')) & 0xFFFF;
    return static_cast<uint8_t>(value & 0xFF);
}

std::vector<std::unique_ptr<CPollTag>>& CPollDevice::ListFor(int area) { return m_lists[ListIndexOf(area)]; }

const std::vector<std::unique_ptr<CPollTag>>& CPollDevice::Tags(TagList list) const {
    return m_lists[static_cast<size_t>(list)];
}

CPollTag* CPollDevice::AddTag(int area, std::string_view addressText, uint16_t dataType, void* userHandle) {
    const CRevisionConfig& revision = m_io.Revision();
    // The revision limits the usable areas: with an areaCount of 4, area 4 and above are rejected
    // before the address is parsed.
    if (area < 0 || area >= revision.areaCount) return nullptr;
    const auto address = CAddressText(std::string(addressText)).ToTagAddress(revision.grammar);
    if (!address) return nullptr;
    auto& list = ListFor(area);
    // Inserting at the upper bound keeps the list sorted and places a tag after existing ones with
    // the same address, so duplicates stay in the order they were added.
    const auto position = std::upper_bound(list.begin(), list.end(), address->address,
                                           [](uint16_t value, const auto& tag) { return value < tag->Address(); });
    auto tag = std::make_unique<CPollTag>(*this, area, address->address, address->modifier, dataType, userHandle);
    return list.insert(position, std::move(tag))->get();
}

// Looks the pointer up without touching it: it may be a tag already deleted.
bool CPollDevice::RemoveTag(CPollTag* tag) {
    for (auto& list : m_lists) {
        const auto found = std::find_if(list.begin(), list.end(), [tag](const auto& item) { return item.get() == tag; });
        if (found == list.end()) continue;
        // Erasing destroys the tag, so pointers to it held elsewhere are invalid from here on.
        list.erase(found);
        return true;
    }
    return false;
}

bool CPollDevice::HasTag(const CPollTag* tag) const {
    for (const auto& list : m_lists)
        if (std::any_of(list.begin(), list.end(), [tag](const auto& item) { return item.get() == tag; })) return true;
    return false;
}

void CPollDevice::Poll() {
    const TagList order[] = {TagList::kCoils, TagList::kDiscreteInputs, TagList::kInputRegisters,
                             TagList::kHoldingRegisters};
    bool answering = true;
    for (TagList list : order) {
        const auto& tags = m_lists[static_cast<size_t>(list)];
        // A skipped list leaves the answering state as it was, so an empty list does not hide an
        // earlier failure.
        if (tags.empty() || m_io.IsStopping()) continue;
        if (!answering) {
            std::vector<CPollTag*> unread;
            for (const auto& tag : tags) unread.push_back(tag.get());
            CDevicePollRun(*this).ReportFailed(unread);
            continue;
        }
        const bool bits = list == TagList::kCoils || list == TagList::kDiscreteInputs;
        const PollOutcome outcome = PollList(list, bits ? m_bitPackets : m_registerPackets);
        // Only a missing connection or a missing reply stops the reading of later lists; after
        // other outcomes the next list is still tried.
        answering = outcome != PollOutcome::kUnreachable && outcome != PollOutcome::kNoReply;
    }
}

PollOutcome CPollDevice::PollList(TagList list, PacketParameters parameters) {
    // These pointers are borrowed from the list, so no tag may be removed while the run uses them.
    std::vector<CPollTag*> tags;
    for (const auto& tag : m_lists[static_cast<size_t>(list)]) tags.push_back(tag.get());
    return CDevicePollRun(*this).Run(tags, parameters);
}

int CPollDevice::WriteValue(CPollTag& tag, const TagValue& value) { return CDeviceWriteRun(*this).Run(tag, value); }

}  // namespace velmora::drivers
