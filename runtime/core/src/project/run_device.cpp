/*
 * Loads a device with its settings, tags and groups, ties it to the server unit that serves its
 * registers, and tracks whether it communicates. Loading acquires the unit and defines its four
 * areas before any tag registers there. Afterwards NoteReply marks incoming replies, and
 * UpdateStatusTag combines that mark with the tags' quality once per poll cycle to set the status
 * tag and log changes of state.
 */
#include "project/run_device.h"

#include "binding/server_units.h"
#include "common/run_log.h"
#include "common/xml_attributes.h"
#include "common/xml_document.h"
#include "project/run_tag.h"

namespace velmora {
namespace {

constexpr int kMissingBlockCells = 1024;

}  // namespace

CRunDevice::CRunDevice(CRunContext& context, CRunNode* channel) : CRunGroup(context, channel) {}

// The status tag and the groups' tags are destroyed while the unit is still held. The own tags
// must go here rather than in ~CRunGroup: by then GetDevice() would resolve to the group's
// version, which casts the parent, here a channel, to a device.
CRunDevice::~CRunDevice() {
    m_statusTag.reset();
    DestroyChildren();
    if (m_unit) ReleaseServerUnit(m_unit);
    m_unit = nullptr;
    DestroyTags();
}

CRunGroup& CRunDevice::Group(int index) const { return static_cast<CRunGroup&>(Child(index)); }

bool CRunDevice::LoadXml(CXmlDocument& doc) {
    m_deviceId = static_cast<uint8_t>(ReadIntAttribute(doc, "DeviceID"));
    // Must precede DefineBlock and the loading of tags, since both use m_unit. The cast above
    // keeps only the low 8 bits, so a DeviceID of 257 selects unit 1.
    m_unit = AcquireServerUnit(m_deviceId);
    DefineBlock(doc, SLAVEKIT_AREA_DISCRETE_INPUTS, "BI");
    DefineBlock(doc, SLAVEKIT_AREA_COILS, "BO");
    DefineBlock(doc, SLAVEKIT_AREA_INPUT_REGISTERS, "AI");
    DefineBlock(doc, SLAVEKIT_AREA_HOLDING_REGISTERS, "AO");
    m_stationId = doc.GetAttribute("StationID");
    m_intervalDelay = ReadIntAttribute(doc, "IntervalDelay");
    m_writeDelay = ReadIntAttribute(doc, "WriteDelay");
    m_byteOrder.wordSwap = ReadIntAttribute(doc, "WordSwap");
    m_byteOrder.dwordSwap = ReadIntAttribute(doc, "DWordSwap");
    m_byteOrder.floatSwap = ReadIntAttribute(doc, "FloatSwap");
    m_wordAdjacentSpan = ReadIntAttribute(doc, "WordAdjacentSpan");
    m_wordMaxSpan = ReadIntAttribute(doc, "WordMaxSpan");
    m_bitAdjacentSpan = ReadIntAttribute(doc, "BitAdjacentSpan");
    m_bitMaxSpan = ReadIntAttribute(doc, "BitMaxSpan");
    m_name = doc.GetAttribute("Name");
    doc.IntoElement();
    LoadTags(doc);
    LoadGroups(doc);
    doc.OutOfElement();
    return true;
}

void CRunDevice::DefineBlock(const CXmlDocument& doc, uint16_t area, const char* attribute) {
    const int cells = ReadCountAttribute(doc, attribute, kMissingBlockCells);
    DefineServerBlock(m_unit, area, static_cast<uint16_t>(cells));
}

void CRunDevice::LoadGroups(CXmlDocument& doc) {
    if (!doc.FindElement("Groups")) return;
    doc.IntoElement();
    while (doc.FindElement("Group")) {
        auto group = std::make_unique<CRunGroup>(Context(), this);
        group->LoadXml(doc);
        AppendChild(std::move(group));
    }
    doc.OutOfElement();
}

void CRunDevice::WriteHistoryItems(CXmlDocument& doc) const {
    CRunGroup::WriteHistoryItems(doc);
    for (int i = 0; i < ChildCount(); ++i) Group(i).WriteHistoryItems(doc);
}

void CRunDevice::SetStatusTag(std::unique_ptr<CRunTag> tag) {
    m_statusTag = std::move(tag);
    // A null tag just removes the earlier one.
    if (!m_statusTag) return;
    m_statusTag->RegisterHandle(m_unit);
    // A master reads the status from the first moment on.
    m_statusTag->WriteServerRegisters();
}

bool CRunDevice::AnyDeviceTagGood() const {
    if (AnyTagGood()) return true;
    for (int i = 0; i < ChildCount(); ++i) {
        if (Group(i).AnyTagGood()) return true;
    }
    return false;
}

std::string CRunDevice::LogName() const {
    // The full name ends in a dot, so "Driver.Channel.Device." is shown as
    // "Driver.Channel.Device".
    std::string name = GetFullName();
    if (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

void CRunDevice::UpdateStatusTag() {
    const bool good = AnyDeviceTagGood();
    // Reads and clears the mark in one step, so a reply arriving from here on counts for the next
    // cycle instead of being lost.
    const bool replied = m_replied.exchange(false, std::memory_order_relaxed);
    if (m_statusTag) m_statusTag->ApplyCommStatus(good);
    // One good tag outweighs everything else; the reply mark only decides between refusing and
    // silent when no tag is good.
    const CommState now = good ? CommState::kGood : replied ? CommState::kRefusing : CommState::kSilent;
    const CommState before = m_commState.exchange(now);
    // Logs on a change only, so a device that stays silent is reported once. The start value
    // kUnknown differs from all three results, so the first cycle always passes this point.
    if (now == before) return;
    const std::string device = "Device '" + LogName() + "'";
    const std::string unit = " (unit " + m_stationId + ")";
    if (now == CommState::kSilent) {
        LogRunEvent(kLogError, device + unit + " does not answer");
    } else if (now == CommState::kRefusing) {
        // Also reached from silence: such a device is reported as refusing, and a later change to
        // good then logs nothing.
        LogRunEvent(kLogError, device + unit + " answers but refuses every read");
    } else if (before == CommState::kSilent) {
        LogRunEvent(kLogInfo, device + " answers again");
    }
}

}  // namespace velmora
