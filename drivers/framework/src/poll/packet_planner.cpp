/*
 * Groups tags into read packets in one pass, letting a tag join only the latest packet. The tags
 * must therefore come in ascending address order, as the device's lists keep them.
 */
#include "framework/packet_planner.h"

#include <algorithm>

#include "framework/poll_tag.h"

namespace velmora::drivers {

std::vector<PlannedPacket> PlanPackets(std::span<CPollTag* const> tags, PacketParameters parameters) {
    std::vector<PlannedPacket> packets;
    int start = 0;
    int quantity = 0;
    int previous = 0;
    for (CPollTag* tag : tags) {
        if (tag->IsWriteOnly()) continue;
        const int address = tag->Address();
        const int end = address + tag->ReadCount();
        // The gap runs between start addresses. With maxGap 10 and maxSpan 100, a Word at 8 joins
        // a packet started at 0: gap 8, span 9.
        const bool joins = !packets.empty() && address - previous <= parameters.maxGap &&
                           end - start <= parameters.maxSpan;
        if (joins) {
            // A Double at 0 followed by a Word at 1 must keep 4 registers, not shrink to 2.
            quantity = std::max(quantity, end - start);
        } else {
            packets.emplace_back();
            start = address;
            quantity = tag->ReadCount();
        }
        previous = address;
        PlannedPacket& packet = packets.back();
        packet.start = static_cast<uint16_t>(start);
        packet.quantity = static_cast<uint16_t>(std::min(quantity, 0xFFFF));
        packet.tags.push_back(tag);
    }
    return packets;
}

}  // namespace velmora::drivers
