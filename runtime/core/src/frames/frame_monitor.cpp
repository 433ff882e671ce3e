/*
 * Collects frames cheaply on the threads that add them and leaves the costly work to the reader.
 * An add copies the bytes into the calling thread's lane under that lane's lock. A reading holds
 * the ring's list lock, merges the lanes' unlisted frames by their steady clock stamps, gives them
 * ids, copies the newest into the listing and only then forms the texts. Driver and server frames
 * take the same path through separate rings, so their ids run independently.
 */
#include "frames/frame_monitor.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <tuple>

#include "frames/frame_text.h"

namespace velmora {
namespace {

constexpr const char* kSent = "(TX) ";
constexpr const char* kReceived = "(RX) ";

size_t KeptLength(int length) {
    // The sign is tested before the cast, since a negative length would turn into a huge size. So
    // -1 keeps 0 bytes and 5000 keeps 4096.
    return length > 0 ? std::min(static_cast<size_t>(length), CFrameMonitor::kMaxFrameBytes) : 0;
}

int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The wall clock in whole seconds, all that a frame's time text shows.
SystemTime WallClockSeconds() { return std::chrono::system_clock::from_time_t(std::time(nullptr)); }

// A frame not yet listed, where its lane keeps it.
struct CNewFrame {
    const CFrameRecord* record;
    size_t lane;
    uint64_t number;  // within its lane

    bool operator<(const CNewFrame& other) const {
        // Lane and number break ties between equal stamps, so two frames of one lane keep the
        // order in which they were added.
        return std::tie(record->order, lane, number) < std::tie(other.record->order, other.lane, other.number);
    }
};

}  // namespace

std::string CFrameMonitor::FrameText(const uint8_t* bytes, int length) const {
    std::string text;
    AppendFrameText(text, {bytes, KeptLength(length)}, m_showAscii.load(std::memory_order_relaxed));
    return text;
}

void CFrameMonitor::Add(Ring& ring, const std::string& devicePrefix, const char* direction, const uint8_t* bytes,
                        int length) {
    // A null pointer counts as zero bytes, so such a driver frame is still stored, with an empty
    // text.
    const size_t kept = bytes ? KeptLength(length) : 0;
    const bool showAscii = m_showAscii.load(std::memory_order_relaxed);
    CFrameLanes::Lane& lane = ring.lanes->Own();
    std::lock_guard guard(lane.lock);
    // Frame n of a lane takes slot n % 10 and overwrites frame n - 10, whether a reader has listed
    // that one or not.
    CFrameRecord& record = lane.ring.SlotFor(lane.added++);
    // Read under the lane's lock: a frame that a reader did not take is newer
    // than every frame it took.
    record.order = SteadyNanoseconds();
    record.time = WallClockSeconds();
    record.devicePrefix = devicePrefix;
    // Only the pointer is kept, so the direction must outlive the record, as the two constants do.
    record.direction = direction;
    record.showAscii = showAscii;
    record.used = true;
    record.bytes.assign(bytes, bytes + kept);  // reuses the slot's buffer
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

void CFrameMonitor::TakeNewFrames(Ring& ring) {
    ring.lanes->ReadLocked([&ring](std::deque<CFrameLanes::Lane>& lanes) {
        // Each lane's last ten new frames hold the last ten new frames of all.
        std::vector<CNewFrame> fresh;
        uint64_t added = 0;
        for (size_t index = 0; index < lanes.size(); ++index) {
            CFrameLanes::Lane& lane = lanes[index];
            added += lane.added - lane.listed;
            // With 25 added and 12 listed, 13 are new but only the last ten still have a slot, so
            // the loop starts at 15.
            const uint64_t first = lane.added - std::min<uint64_t>(lane.added - lane.listed, CFrameRing::kSlots);
            for (uint64_t n = first; n != lane.added; ++n) fresh.push_back({&lane.ring.SlotFor(n), index, n});
            lane.listed = lane.added;
        }
        std::sort(fresh.begin(), fresh.end());
        // Running ids count every frame, listed or not; the newest gets the highest.
        ring.nextId += static_cast<uint32_t>(added);
        const size_t listed = std::min(fresh.size(), CFrameRing::kSlots);
        for (size_t k = 0; k < listed; ++k) {
            // If nextId was 40 and 13 frames came in, it is now 53: the newest gets 52, the tenth
            // newest 43, and 40 to 42 are never listed.
            const uint32_t id = ring.nextId - 1 - static_cast<uint32_t>(k);
            CFrameRecord& slot = ring.listing.SlotFor(id);
            // The pointer leads into a lane's slot, so the copy is made inside the callback. The
            // id follows the copy, which would otherwise overwrite it.
            slot = *fresh[fresh.size() - 1 - k].record;
            slot.id = id;
        }
    });
}

CFrameMonitor::Snapshot CFrameMonitor::Copy(Ring& ring) {
    std::lock_guard listGuard(ring.listLock);
    TakeNewFrames(ring);
    Snapshot snapshot;
    snapshot.nextId = ring.nextId;
    snapshot.slots.reserve(CFrameRing::kSlots);
    // Slots come in index order, not by age; the newest frame is at (nextId - 1) % 10.
    for (uint32_t i = 0; i < CFrameRing::kSlots; ++i) snapshot.slots.push_back(ring.listing.GetSlot(i).ToSlot());
    return snapshot;
}

CFrameMonitor::Snapshot CFrameMonitor::DriverFrames() const { return Copy(m_driver); }
CFrameMonitor::Snapshot CFrameMonitor::ServerFrames() const { return Copy(m_server); }

}  // namespace velmora
