#pragma once
// The lanes of one frame ring: every thread that adds frames writes to a lane
// of its own, so that threads adding at once share no lock and no cache line.
// A lane keeps its thread's last ten frames. When the thread ends, the lane
// waits, frames and all, for the next thread that adds frames.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "frames/frame_ring.h"

namespace velmora {

class CFrameLanes : public std::enable_shared_from_this<CFrameLanes> {
public:
    struct alignas(64) Lane {
        std::mutex lock;      // held by its thread while it adds, by readers while they take frames
        uint64_t added = 0;   // frames added so far; frame n lies in ring slot n % 10
        uint64_t listed = 0;  // frames a reader has taken so far
        CFrameRing ring;
    };

    // Made shared: threads keep the lanes alive while they hold one.
    static std::shared_ptr<CFrameLanes> Create() { return std::make_shared<CFrameLanes>(); }

    // The calling thread's lane, taken on its first call.
    Lane& Own();

    // Calls read(lanes), a std::deque<Lane>&, with every lane locked, so that
    // no frame is added meanwhile.
    template <typename Read>
    void ReadLocked(Read read) {
        std::lock_guard listGuard(m_listLock);
        for (Lane& lane : m_lanes) lane.lock.lock();
        read(m_lanes);
        for (Lane& lane : m_lanes) lane.lock.unlock();
    }

    // Gives a lane back for another thread.
    void Release(Lane& lane);

private:
    Lane& Take();

    std::mutex m_listLock;
    std::deque<Lane> m_lanes;   // never shrinks; addresses stay put
    std::vector<Lane*> m_free;  // lanes of ended threads
};

}  // namespace velmora
