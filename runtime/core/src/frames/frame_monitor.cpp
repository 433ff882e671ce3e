#include "frames/frame_monitor.h"

#include <algorithm>
#include <shared_mutex>

#include "common/time_text.h"
#include "frames/frame_text.h"

namespace velmora {
namespace {

constexpr const char* kSent = "(TX) ";
constexpr const char* kReceived = "(RX) ";

size_t KeptLength(int length) {
    return length > 0 ? std::min(static_cast<size_t>(length), CFrameMonitor::kMaxFrameBytes) : 0;
}

// Running ids wrap: a is newer than b when it lies less than half the range ahead.
bool IsNewer(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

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
    std::shared_lock gate(ring.gate);
    const uint32_t id = ring.nextId.fetch_add(1, std::memory_order_relaxed);  // unsigned: wraps without harm
    std::lock_guard slotGuard(ring.slotLocks[id % CFrameRing::kSlots]);
    CFrameRecord& slot = ring.ring.SlotFor(id);
    // A writer that stalled this long leaves the newer frame in place.
    if (slot.used && IsNewer(slot.id, id)) return;
    slot.id = id;
    slot.time = now;
    slot.devicePrefix = devicePrefix;
    slot.direction = direction;
    slot.showAscii = showAscii;
    slot.used = true;
    slot.bytes.assign(bytes, bytes + kept);  // reuses the slot's buffer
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
        // Closed, the gate holds no writer: every id taken has its slot filled.
        std::unique_lock gate(ring.gate);
        snapshot.nextId = ring.nextId.load(std::memory_order_relaxed);
        for (uint32_t i = 0; i < CFrameRing::kSlots; ++i) records[i] = ring.ring.GetSlot(i);
    }
    // The texts are made with the gate open, so that writers never wait for them.
    snapshot.slots.reserve(CFrameRing::kSlots);
    for (const CFrameRecord& record : records) snapshot.slots.push_back(record.ToSlot());
    return snapshot;
}

CFrameMonitor::Snapshot CFrameMonitor::DriverFrames() const { return Copy(m_driver); }
CFrameMonitor::Snapshot CFrameMonitor::ServerFrames() const { return Copy(m_server); }

}  // namespace velmora
