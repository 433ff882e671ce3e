#include "frames/frame_monitor.h"

#include <algorithm>

#include "common/time_text.h"
#include "frames/frame_text.h"

namespace velmora {
namespace {

constexpr const char* kSent = "(TX) ";
constexpr const char* kReceived = "(RX) ";

size_t KeptLength(int length) {
    return length > 0 ? std::min(static_cast<size_t>(length), CFrameMonitor::kMaxFrameBytes) : 0;
}

}  // namespace

CFrameSlot CFrameRecord::ToSlot() const {
    CFrameSlot slot;
    slot.id = id;
    if (!used) return slot;
    slot.time = FormatRunLocalTime(time);
    slot.prefix = devicePrefix + direction;
    AppendFrameText(slot.text, bytes, showAscii);
    return slot;
}

const CFrameRecord& CFrameRing::GetSlot(uint32_t index) const {
    const uint32_t slot = index % 65536;
    return m_slots[slot < kSlots ? slot : 0];
}

std::string CFrameMonitor::FrameText(const uint8_t* bytes, int length) const {
    std::string text;
    AppendFrameText(text, {bytes, KeptLength(length)}, m_showAscii.load(std::memory_order_relaxed));
    return text;
}

void CFrameMonitor::Add(Ring& ring, const std::string& devicePrefix, const char* direction, const uint8_t* bytes,
                        int length) {
    const size_t kept = bytes ? KeptLength(length) : 0;
    const bool showAscii = m_showAscii.load(std::memory_order_relaxed);
    const auto now = std::chrono::system_clock::now();
    std::lock_guard guard(ring.lock);
    CFrameRecord& slot = ring.ring.SlotFor(ring.nextId);
    slot.id = ring.nextId;
    slot.time = now;
    slot.devicePrefix = devicePrefix;
    slot.direction = direction;
    slot.showAscii = showAscii;
    slot.used = true;
    slot.bytes.assign(bytes, bytes + kept);  // reuses the slot's buffer
    ++ring.nextId;  // unsigned: wraps without harm
}

void CFrameMonitor::AddDriverTx(const std::string& devicePrefix, const uint8_t* bytes, int length) {
    Add(m_driver, devicePrefix, kSent, bytes, length);
}

void CFrameMonitor::AddDriverRx(const std::string& devicePrefix, const uint8_t* bytes, int length) {
    Add(m_driver, devicePrefix, kReceived, bytes, length);
}

void CFrameMonitor::AddServerTx(const uint8_t* bytes, int length) {
    if (length > 0 && bytes) Add(m_server, {}, kSent, bytes, length);
}

void CFrameMonitor::AddServerRx(const uint8_t* bytes, int length) {
    if (length > 0 && bytes) Add(m_server, {}, kReceived, bytes, length);
}

CFrameMonitor::Snapshot CFrameMonitor::Copy(const Ring& ring) {
    std::array<CFrameRecord, CFrameRing::kSlots> records;
    Snapshot snapshot;
    {
        std::lock_guard guard(ring.lock);
        snapshot.nextId = ring.nextId;
        for (uint32_t i = 0; i < CFrameRing::kSlots; ++i) records[i] = ring.ring.GetSlot(i);
    }
    // The texts are made outside the lock, so that writers never wait for them.
    snapshot.slots.reserve(CFrameRing::kSlots);
    for (const CFrameRecord& record : records) snapshot.slots.push_back(record.ToSlot());
    return snapshot;
}

CFrameMonitor::Snapshot CFrameMonitor::DriverFrames() const { return Copy(m_driver); }
CFrameMonitor::Snapshot CFrameMonitor::ServerFrames() const { return Copy(m_server); }

}  // namespace velmora
