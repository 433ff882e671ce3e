#pragma once
// The packet planner: groups a sorted tag list into read requests within the
// maximum gap and span; write-only tags are never read.
#include <cstdint>
#include <span>
#include <vector>

namespace velmora::drivers {

class CPollTag;

struct PacketParameters {
    uint16_t maxGap = 32;
    uint16_t maxSpan = 120;
};

inline constexpr PacketParameters kDefaultRegisterPackets{32, 120};
inline constexpr PacketParameters kDefaultBitPackets{64, 80};

struct PlannedPacket {
    uint16_t start = 0;
    uint16_t quantity = 0;
    std::vector<CPollTag*> tags;  // in address order
};

// `tags` sorted by address.
std::vector<PlannedPacket> PlanPackets(std::span<CPollTag* const> tags, PacketParameters parameters);

}  // namespace velmora::drivers
