#pragma once
// The last frames of the drivers and of the Modbus servers, as texts in two
// rings of ten slots numbered by running ids.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace velmora {

struct CFrameSlot {
    uint32_t id = 0;       // running id of the frame held
    std::string time;      // local time when stored
    std::string prefix;    // "<device full name>(TX) " and the like
    std::string text;      // the bytes as text
};

class CFrameRing {
public:
    static constexpr size_t kSlots = 10;

    // The slot at index modulo 65536 when that is below 10, else slot 0.
    const CFrameSlot& GetSlot(uint32_t index) const;
    CFrameSlot& SlotFor(uint32_t runningId) { return m_slots[runningId % kSlots]; }

private:
    std::array<CFrameSlot, kSlots> m_slots;
};

class CFrameMonitor {
public:
    static constexpr size_t kMaxFrameBytes = 4096;

    // Both rings number their frames from `firstId` on.
    explicit CFrameMonitor(uint32_t firstId = 0) {
        m_driver.nextId = firstId;
        m_server.nextId = firstId;
    }

    // Printable bytes shown as characters (the project's ShowASCII).
    void SetShowAscii(bool on) { m_showAscii.store(on, std::memory_order_relaxed); }

    // devicePrefix: the device's full name (ending with "."), or empty without a device.
    void AddDriverTx(const std::string& devicePrefix, const uint8_t* bytes, int length);
    void AddDriverRx(const std::string& devicePrefix, const uint8_t* bytes, int length);
    void AddServerTx(const uint8_t* bytes, int length);
    void AddServerRx(const uint8_t* bytes, int length);

    // Copies of the slots, under the ring's lock, with the id the next frame will get.
    struct Snapshot {
        uint32_t nextId = 0;
        std::vector<CFrameSlot> slots;  // index i holds the slot at index i
    };
    Snapshot DriverFrames() const;
    Snapshot ServerFrames() const;

    std::string FrameText(const uint8_t* bytes, int length) const;

private:
    struct Ring {
        mutable std::mutex lock;
        uint32_t nextId = 0;
        CFrameRing ring;
    };
    void Add(Ring& ring, std::string prefix, const uint8_t* bytes, int length);
    static Snapshot Copy(const Ring& ring);

    std::atomic<bool> m_showAscii{false};
    Ring m_driver;
    Ring m_server;
};

}  // namespace velmora
