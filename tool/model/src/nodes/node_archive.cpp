// The nodes' clipboard form: each node writes its fields and its subtree;
// reading fits the pasted node to its new place.
#include <climits>
#include <memory>
#include <string>

#include "common/number_text.h"
#include "exchange/archive_stream.h"
#include "exchange/pasted_text.h"
#include "nodes/project_model.h"
#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

constexpr std::size_t kMinRecordBytes = 4;  // every record starts with a text's count
constexpr std::size_t kMaxPlainStationChars = 10;
constexpr int kStationCount = 256;  // units are told apart by a station's low 8 bits

// Empty text passes, as no character fails the test. "12" passes; "-1" and "1.5" don't.
bool IsPlainNumber(const std::string& text) {
    if (text.size() > kMaxPlainStationChars) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Values outside the int range are clamped, so "3000000000" gives 2147483647.
int NumberOf(const std::string& text) {
    const long long value = TextToInteger(text);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// Stays at INT_MAX, since adding 1 there would overflow.
int NextOf(int value) { return value == INT_MAX ? value : value + 1; }

// Reads a count and then that many records; false when any of them fails.
template <class ReadOne>
bool ReadRecords(CArchiveReader& in, ReadOne&& readOne) {
    int count = 0;
    if (!in.ReadCount(count, kMinRecordBytes)) return false;
    for (int i = 0; i < count; ++i) {
        // Stops at the first failure. Records that readOne has already stored stay with the
        // caller's node.
        if (!readOne()) return false;
    }
    return true;
}

}  // namespace

// Base

void CProjectNode::SaveArchive(CArchiveWriter& out) const { out.WriteText(Name); }

// The parent must be set before this call, because MakePastedNameUnique is virtual and the derived
// versions find the siblings through it. The node itself must not be in the list yet, or it would
// meet its own name there.
bool CProjectNode::LoadArchive(CArchiveReader& in, const CPasteOptions&) {
    if (!in.ReadText(Name) || !AcceptPastedText("Name", Name)) return false;
    MakePastedNameUnique();
    return true;
}

void CProjectNode::MakePastedNameUnique() {}

// Driver

void CDriverNode::MakePastedNameUnique() { Model().Drivers().MakeUniqueName(Name); }

// The stream carries no field names, so LoadArchive must read in exactly this order. PluginType
// has to come before the channels, because reading them depends on it.
void CDriverNode::SaveArchive(CArchiveWriter& out) const {
    CProjectNode::SaveArchive(out);
    out.WriteText(PluginName);
    out.WriteInt32(PluginType);
    out.WriteInt32(PollingTime);
    out.WriteInt32(static_cast<int32_t>(m_channels.GetCount()));
    for (const CChannelNode* channel : m_channels) channel->SaveArchive(out);
}

bool CDriverNode::LoadArchive(CArchiveReader& in, const CPasteOptions& options) {
    if (!CProjectNode::LoadArchive(in, options) || !in.ReadText(PluginName) || !in.ReadInt32(PluginType) ||
        !in.ReadInt32(PollingTime)) {
        return false;
    }
    return ReadRecords(in, [&] {
        std::unique_ptr<CChannelNode> channel = CreateChannel();
        // An unknown channel kind fails the whole read, where LoadXml just goes on to the next
        // element: the stream doesn't tell where the unread channel ends.
        if (!channel || !channel->LoadArchive(in, options)) return false;
        m_channels.AddItem(std::move(channel));
        return true;
    });
}

// Channels

void CChannelNode::MakePastedNameUnique() {
    // Without a driver the channel keeps the copied name.
    if (const CDriverNode* driver = GetDriver()) driver->Channels().MakeUniqueName(Name);
}

void CChannelNode::SaveArchive(CArchiveWriter& out) const {
    CProjectNode::SaveArchive(out);
    SaveFormArchive(out);
    out.WriteInt32(static_cast<int32_t>(m_devices.GetCount()));
    for (const CDeviceNode* device : m_devices) device->SaveArchive(out);
}

bool CChannelNode::LoadArchive(CArchiveReader& in, const CPasteOptions& options) {
    if (!CProjectNode::LoadArchive(in, options) || !LoadFormArchive(in)) return false;
    // The devices inside a pasted channel keep their stations.
    const CPasteOptions inside{.pastingDevice = false};
    // With pastingDevice off, DeviceID is kept as well as StationID, so a device can attach to the
    // same unit as the one it was copied from.
    return ReadRecords(in, [&] {
        auto device = std::make_unique<CDeviceNode>(Model());
        // Set before reading, so the device's name is compared with those of the devices already
        // added to this channel.
        device->SetParent(this);
        if (!device->LoadArchive(in, inside)) return false;
        m_devices.AddItem(std::move(device));
        return true;
    });
}

void CNetWorkChannel::SaveFormArchive(CArchiveWriter& out) const {
    out.WriteText(IP);
    out.WriteInt32(Port);
    out.WriteInt32(TimeOut);
}

bool CNetWorkChannel::LoadFormArchive(CArchiveReader& in) {
    if (!in.ReadText(IP) || !in.ReadInt32(Port) || !in.ReadInt32(TimeOut)) return false;
    const std::size_t dot = IP.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        IP = IP.substr(0, dot) + "." + std::to_string(static_cast<long long>(NumberOf(IP.substr(dot + 1))) + 1);
    }
    return true;
}

void CSerialPortChannel::SaveFormArchive(CArchiveWriter& out) const {
    out.WriteInt32(Port);
    out.WriteInt32(Baud);
    out.WriteUInt16(DataBits);
    // Stop goes before Parity, unlike the order in the class. Both are 16-bit, so swapping them on
    // one side only would mix up the values without a read error.
    out.WriteUInt16(Stop);
    out.WriteUInt16(Parity);
    out.WriteInt32(Flow);
    out.WriteInt32(TimeOut);
}

bool CSerialPortChannel::LoadFormArchive(CArchiveReader& in) {
    if (!in.ReadInt32(Port) || !in.ReadInt32(Baud) || !in.ReadUInt16(DataBits) || !in.ReadUInt16(Stop) ||
        !in.ReadUInt16(Parity) || !in.ReadInt32(Flow) || !in.ReadInt32(TimeOut)) {
        return false;
    }
    const CProjectModel& model = Model();
    // Looks at the channels listed in the model's serial drivers. CDriverNode::LoadArchive adds a
    // channel only after reading it, so the channel being read doesn't find its own port here.
    const auto used = [&model](int port) {
        for (const CDriverNode* driver : model.Drivers()) {
            if (driver->PluginType != kPluginSerial) continue;
            for (const CChannelNode* channel : driver->Channels()) {
                const auto* serial = dynamic_cast<const CSerialPortChannel*>(channel);
                if (serial && serial->Port == port) return true;
            }
        }
        return false;
    };
    // A port that no serial channel holds is kept as copied. The INT_MAX tests end the search and
    // keep the increments from overflowing.
    while (used(Port) && Port < INT_MAX) {
        ++Port;
        for (const CRtuServerSettings& server : model.Servers.Rtu) {
            if (server.EnablePort && server.ComPort == Port && Port < INT_MAX) ++Port;
        }
    }
    return true;
}

// Groups and devices

void CGroupNode::MakePastedNameUnique() {
    if (const CDeviceNode* device = GetDevice()) device->Groups().MakeUniqueName(Name);
}

// Also forms the first part of a device's record, so a change here alters both forms. A device's
// status tag isn't in m_tags and is therefore not copied.
void CGroupNode::SaveGroupArchive(CArchiveWriter& out) const {
    CProjectNode::SaveArchive(out);
    out.WriteInt32(static_cast<int32_t>(m_tags.GetCount()));
    for (const CTagItem* tag : m_tags) tag->WriteArchive(out);
}

bool CGroupNode::LoadGroupArchive(CArchiveReader& in) {
    if (!CProjectNode::LoadArchive(in, {})) return false;
    std::vector<std::unique_ptr<CTagItem>> tags;
    const bool read = ReadRecords(in, [&] {
        auto tag = std::make_unique<CTagItem>();
        tag->SetOwner(this);
        if (!tag->ReadArchive(in) || !AcceptPastedTexts(*tag)) return false;
        tags.push_back(std::move(tag));
        return true;
    });
    // Runs after a failed read too: the tags read so far are owned and counted, and the node's
    // destructor deletes them and takes them off the count again.
    AdoptTags(std::move(tags));
    return read;
}

void CGroupNode::SaveArchive(CArchiveWriter& out) const { SaveGroupArchive(out); }

bool CGroupNode::LoadArchive(CArchiveReader& in, const CPasteOptions&) { return LoadGroupArchive(in); }

void CDeviceNode::MakePastedNameUnique() {
    if (const CChannelNode* channel = GetChannel()) channel->Devices().MakeUniqueName(Name);
}

void CDeviceNode::SaveArchive(CArchiveWriter& out) const {
    SaveGroupArchive(out);
    out.WriteText(StationID);
    out.WriteInt32(DeviceID);
    out.WriteInt32(IntervalDelay);
    out.WriteInt32(WriteDelay);
    // The groups sit in the middle of the record, between the delays and the spans, and
    // LoadArchive expects them there.
    out.WriteInt32(static_cast<int32_t>(m_groups.GetCount()));
    for (const CGroupNode* group : m_groups) group->SaveArchive(out);
    out.WriteInt32(WordAdjacentSpan);
    out.WriteInt32(WordMaxSpan);
    out.WriteInt32(BitAdjacentSpan);
    out.WriteInt32(BitMaxSpan);
    out.WriteInt32(WordSwap);
    out.WriteInt32(DWordSwap);
    out.WriteInt32(FloatSwap);
}

// The pasted device must not be in the channel's list yet, or it would be its own last device.
// After a last device with station "7" and DeviceID 7 it takes "8" and 8. In an empty channel "1"
// becomes "2" and DeviceID stays. A StationID that isn't a plain number leaves both unchanged.
void CDeviceNode::TakeNextStation() {
    if (!IsPlainNumber(StationID)) return;
    const CChannelNode* channel = GetChannel();
    const CDeviceNode* last = channel ? channel->Devices().GetLast() : nullptr;
    if (last) {
        StationID = std::to_string(static_cast<long long>(NumberOf(last->StationID)) + 1);
        DeviceID = NextOf(last->DeviceID);
    } else {
        StationID = std::to_string(static_cast<long long>(NumberOf(StationID)) + 1);
    }
}

// Must run before AttachUnit, or the device's own unit would count as taken. Starting at 8 with 8
// and 9 in use, it stops at 10. If all 256 are in use it ends at 264, which has the same low 8
// bits as 8, so the unit is then shared.
void CDeviceNode::TakeFreeUnit() {
    const CModbusRegistry& registry = Model().Registry();
    for (int tried = 0; tried < kStationCount && registry.UnitOfStation(DeviceID) != kNoUnit; ++tried)
        DeviceID = NextOf(DeviceID);
}

bool CDeviceNode::LoadArchive(CArchiveReader& in, const CPasteOptions& options) {
    if (!LoadGroupArchive(in) || !in.ReadText(StationID) || !in.ReadInt32(DeviceID)) return false;
    if (options.pastingDevice) {
        TakeNextStation();
        TakeFreeUnit();
    }
    // Comes after the station is settled, because the unit follows from DeviceID. If a later read
    // fails, the destructor gives the unit back.
    AttachUnit();
    if (!in.ReadInt32(IntervalDelay) || !in.ReadInt32(WriteDelay)) return false;
    const bool groupsRead = ReadRecords(in, [&] {
        auto group = std::make_unique<CGroupNode>(Model());
        group->SetParent(this);
        if (!group->LoadArchive(in, options)) return false;
        m_groups.AddItem(std::move(group));
        return true;
    });
    // A failure up to this point leaves no tag address entered by this method.
    if (!groupsRead || !in.ReadInt32(WordAdjacentSpan) || !in.ReadInt32(WordMaxSpan) ||
        !in.ReadInt32(BitAdjacentSpan) || !in.ReadInt32(BitMaxSpan) || !in.ReadInt32(WordSwap) ||
        !in.ReadInt32(DWordSwap) || !in.ReadInt32(FloatSwap)) {
        return false;
    }
    // The pasted tags take their addresses, so that checks see them at once.
    for (CTagItem* tag : Tags()) tag->EnterModbusAddress();
    // Address entry waits until here because the device's own tags are read before DeviceID, when
    // there is no unit yet to enter them under.
    for (const CGroupNode* group : m_groups)
        for (CTagItem* tag : group->Tags()) tag->EnterModbusAddress();
    return true;
}

}  // namespace velmora::tool
