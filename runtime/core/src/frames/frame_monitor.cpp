#include "frames/frame_monitor.h"

#include <cctype>
#include <cstdio>

#include "common/time_text.h"

namespace velmora {

const CFrameSlot& CFrameRing::GetSlot(uint32_t index) const {
    const uint32_t slot = index % 65536;
    return m_slots[slot < kSlots ? slot : 0];
}

std::string CFrameMonitor::FrameText(const uint8_t* bytes, int length) const {
    const size_t count = length > 0 ? std::min<size_t>(static_cast<size_t>(length), kMaxFrameBytes) : 0;
    const bool showAscii = m_showAscii.load(std::memory_order_relaxed);
    std::string text;
    text.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        if (showAscii && std::isgraph(b)) {
            text += static_cast<char>(b);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%.2X ", b);
            text += hex;
        }
    }
    return text;
}

void CFrameMonitor::Add(Ring& ring, std::string prefix, const uint8_t* bytes, int length) {
    std::string text = bytes ? FrameText(bytes, length) : std::string();
    std::string time = FormatRunLocalTime();
    std::lock_guard guard(ring.lock);
    CFrameSlot& slot = ring.ring.SlotFor(ring.nextId);
    slot.id = ring.nextId;
    slot.time = std::move(time);
    slot.prefix = std::move(prefix);
    slot.text = std::move(text);
    ++ring.nextId;  // unsigned: wraps without harm
}

void CFrameMonitor::AddDriverTx(const std::string& devicePrefix, const uint8_t* bytes, int length) {
    Add(m_driver, devicePrefix + "(TX) ", bytes, length);
}

void CFrameMonitor::AddDriverRx(const std::string& devicePrefix, const uint8_t* bytes, int length) {
    Add(m_driver, devicePrefix + "(RX) ", bytes, length);
}

void CFrameMonitor::AddServerTx(const uint8_t* bytes, int length) {
    if (length > 0 && bytes) Add(m_server, "(TX) ", bytes, length);
}

void CFrameMonitor::AddServerRx(const uint8_t* bytes, int length) {
    if (length > 0 && bytes) Add(m_server, "(RX) ", bytes, length);
}

CFrameMonitor::Snapshot CFrameMonitor::Copy(const Ring& ring) {
    std::lock_guard guard(ring.lock);
    Snapshot snapshot;
    snapshot.nextId = ring.nextId;
    snapshot.slots.reserve(CFrameRing::kSlots);
    for (uint32_t i = 0; i < CFrameRing::kSlots; ++i) snapshot.slots.push_back(ring.ring.GetSlot(i));
    return snapshot;
}

CFrameMonitor::Snapshot CFrameMonitor::DriverFrames() const { return Copy(m_driver); }
CFrameMonitor::Snapshot CFrameMonitor::ServerFrames() const { return Copy(m_server); }

}  // namespace velmora
