#pragma once
// The last frames of the drivers and of the Modbus servers in two rings of ten
// slots numbered by running ids. A ring keeps each frame's bytes, time and
// prefix; the texts are made only when a reader asks for the frames. Each
// thread adds its frames to a lane of its own (see CFrameLanes); a reader takes
// the frames added since the last reading from all lanes, newest by the steady
// clock first, numbers them and lists the last ten.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frames/frame_lanes.h"
#include "frames/frame_ring.h"

namespace velmora {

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

    // The slots with their texts and the id the next frame will get.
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
        std::shared_ptr<CFrameLanes> lanes = CFrameLanes::Create();
        std::mutex listLock;  // held by a reader for the whole reading
        uint32_t nextId;      // the id the next frame taken from the lanes gets
        CFrameRing listing;   // the frames taken so far, frame n at slot n % 10
    };
    void Add(Ring& ring, const std::string& devicePrefix, const char* direction, const uint8_t* bytes, int length);
    static void TakeNewFrames(Ring& ring);
    static Snapshot Copy(Ring& ring);

    std::atomic<bool> m_showAscii{false};
    mutable Ring m_driver;
    mutable Ring m_server;
};

}  // namespace velmora
