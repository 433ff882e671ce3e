#pragma once
// A ring of ten frames, as the frame monitor keeps them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/time_text.h"

namespace velmora {

// A frame as readers see it.
struct CFrameSlot {
    uint32_t id = 0;       // running id of the frame held
    std::string time;      // local time when stored
    std::string prefix;    // "<device full name>(TX) " and the like
    std::string text;      // the bytes as text
};

// A frame as a ring keeps it: bytes, time and prefix; its text is made when read.
struct CFrameRecord {
    uint32_t id = 0;             // running id, given when a reader lists the frame
    int64_t order = 0;           // steady clock when added, in nanoseconds
    SystemTime time;             // wall clock when added
    std::string devicePrefix;    // the device's full name, or empty
    const char* direction = "";  // "(TX) " or "(RX) "
    bool showAscii = false;      // the setting when the frame came
    bool used = false;
    std::vector<uint8_t> bytes;  // at most CFrameMonitor::kMaxFrameBytes

    CFrameSlot ToSlot() const;
};

class CFrameRing {
public:
    static constexpr size_t kSlots = 10;

    // The slot at index modulo 65536 when that is below 10, else slot 0.
    const CFrameRecord& GetSlot(uint32_t index) const;
    CFrameRecord& SlotFor(uint64_t runningId) { return m_slots[runningId % kSlots]; }
    const CFrameRecord& SlotFor(uint64_t runningId) const { return m_slots[runningId % kSlots]; }

private:
    std::array<CFrameRecord, kSlots> m_slots;
};

}  // namespace velmora
