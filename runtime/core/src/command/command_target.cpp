/*
 * Hashes a write's target from the same five fields that its equality compares, and tells whether
 * two targets can touch the same value.
 */
#include "command/command_target.h"

#include <functional>

namespace velmora {

size_t CommandTargetHash::operator()(const CommandTarget& target) const {
    size_t hash = std::hash<const void*>()(target.object);
    for (const uint32_t part : {static_cast<uint32_t>(target.kind), target.area, target.start, target.count}) {
        hash = hash * 31 + part;
    }
    return hash;
}

bool TargetsMayMeet(const CommandTarget& a, const CommandTarget& b) {
    if (a.kind != b.kind) return true;
    if (a.kind != CommandKind::RegisterWrite) return a.object == b.object;
    // The ranges are half-open: start 10 count 2 and start 12 count 1 do not meet, since 12 < 12
    // fails.
    return a.object == b.object && a.area == b.area && a.start < b.start + b.count && b.start < a.start + a.count;
}

}  // namespace velmora
