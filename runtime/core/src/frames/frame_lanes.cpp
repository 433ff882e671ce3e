#include "frames/frame_lanes.h"

#include <algorithm>
#include <array>

namespace velmora {
namespace {

// The lanes a thread holds, the one used last first. A thread that adds to more
// rings than this gives back the lane it used longest ago.
struct CHeldLanes {
    struct Held {
        std::shared_ptr<CFrameLanes> lanes;
        CFrameLanes::Lane* lane = nullptr;
    };
    std::array<Held, 4> held;

    ~CHeldLanes() {
        for (Held& entry : held) {
            if (entry.lanes) entry.lanes->Release(*entry.lane);
        }
    }
};

thread_local CHeldLanes t_held;

}  // namespace

CFrameLanes::Lane& CFrameLanes::Own() {
    auto& held = t_held.held;
    if (held[0].lanes.get() == this) return *held[0].lane;
    auto found = std::find_if(held.begin() + 1, held.end(), [this](const auto& entry) { return entry.lanes.get() == this; });
    if (found == held.end()) {
        found = held.end() - 1;
        if (found->lanes) found->lanes->Release(*found->lane);
        found->lanes = shared_from_this();
        found->lane = &Take();
    }
    std::rotate(held.begin(), found, found + 1);
    return *held[0].lane;
}

CFrameLanes::Lane& CFrameLanes::Take() {
    std::lock_guard listGuard(m_listLock);
    if (m_free.empty()) return m_lanes.emplace_back();
    Lane* lane = m_free.back();
    m_free.pop_back();
    return *lane;
}

void CFrameLanes::Release(Lane& lane) {
    std::lock_guard listGuard(m_listLock);
    m_free.push_back(&lane);
}

}  // namespace velmora
