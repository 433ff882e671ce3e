#pragma once
// What a queued write sets, so that a newer write to the same target can take
// the older one's place.
#include <cstddef>
#include <cstdint>

namespace velmora {

enum class CommandKind : int { RegisterWrite = 1, ValueWrite = 2, ClockSync = 3 };

// What a write sets: one tag (value writes), or a run of registers of one unit
// and area (register writes).
struct CommandTarget {
    CommandKind kind = CommandKind::ValueWrite;
    const void* object = nullptr;  // the tag, or the unit
    uint32_t area = 0;
    uint32_t start = 0;
    uint32_t count = 0;

    bool operator==(const CommandTarget&) const = default;
};

struct CommandTargetHash {
    size_t operator()(const CommandTarget& target) const;
};

// Whether writes to the two targets may set the same value: the same tag, or
// registers of one unit and area that intersect. A tag and a run of registers
// may always meet (the registers may be the tag's).
bool TargetsMayMeet(const CommandTarget& a, const CommandTarget& b);

}  // namespace velmora
