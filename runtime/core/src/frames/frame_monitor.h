#pragma once
// The last frames of the drivers and of the Modbus servers in two rings of ten
// slots numbered by running ids. A ring keeps each frame's bytes, time and
// prefix; the texts are made only when a reader asks for the frames. Writers
// pass the ring's gate together, take their id from an atomic counter and lock
// only their slot, so that server threads adding frames at once never queue
// behind one lock; a reader closes the gate while it copies the slots.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "frames/frame_gate.h"

namespace velmora {

// A frame as readers see it.
struct CFrameSlot {
    uint32_t id = 0;       // running id of the frame held
    std::string time;      // local time when stored
    std::string prefix;    // "<device full name>(TX) " and the like
    std::string text;      // the bytes as text
};

// A frame as a ring keeps it.
struct CFrameRecord {
    uint32_t id = 0;
    std::chrono::system_clock::time_point time;
    std::string devicePrefix;     // the device's full name, or empty
    const char* direction = "";   // "(TX) " or "(RX) "
    bool showAscii = false;       // the setting when the frame came
    bool used = false;
    std::vector<uint8_t> bytes;   // at most CFrameMonitor::kMaxFrameBytes

    CFrameSlot ToSlot() const;
};

class CFrameRing {
public:
    static constexpr size_t kSlots = 10;

    // The slot at index modulo 65536 when that is below 10, else slot 0.
    const CFrameRecord& GetSlot(uint32_t index) const;
    CFrameRecord& SlotFor(uint32_t runningId) { return m_slots[runningId % kSlots]; }

private:
    std::array<CFrameRecord, kSlots> m_slots;
};

class CFrameMonitor {
public:
    static constexpr size_t kMaxFrameBytes = 4096;

    // Both rings number their frames from `firstId` on.
    explicit CFrameMonitor(uint32_t firstId = 0) : m_driver(firstId), m_server(firstId) {}

    // Printable bytes shown as characters (the project's ShowASCII).
    void SetShowAscii(bool on) { m_showAscii.store(on, std::memory_order_relaxed); }

    // devicePrefix: the device's full name (ending with "."), or empty without a device.
    void AddDriverTx(const std::string& devicePrefix, const uint8_t* bytes, int length);
    void AddDriverRx(const std::string& devicePrefix, const uint8_t* bytes, int length);
    void AddServerTx(const uint8_t* bytes, int length);
    void AddServerRx(const uint8_t* bytes, int length);

    // The slots with their texts, copied with the gate closed, with the id the
    // next frame will get.
    struct Snapshot {
        uint32_t nextId = 0;
        std::vector<CFrameSlot> slots;  // index i holds the slot at index i
    };
    Snapshot DriverFrames() const;
    Snapshot ServerFrames() const;

    // The text of at most the first 4096 bytes under the current ShowASCII.
    std::string FrameText(const uint8_t* bytes, int length) const;

private:
    struct Ring {
        explicit Ring(uint32_t firstId) : nextId(firstId) {}
        mutable CFrameGate gate;
        std::atomic<uint32_t> nextId;
        std::array<std::mutex, CFrameRing::kSlots> slotLocks;
        CFrameRing ring;
    };
    void Add(Ring& ring, const std::string& devicePrefix, const char* direction, const uint8_t* bytes, int length);
    static Snapshot Copy(const Ring& ring);

    std::atomic<bool> m_showAscii{false};
    Ring m_driver;
    Ring m_server;
};

}  // namespace velmora
