#pragma once
// Reading one tag list of a device in planned packets.
#include <optional>
#include <span>

#include "framework/packet_planner.h"
#include "framework/poll_device.h"

namespace velmora::drivers {

class CDeviceExchange;

class CDevicePollRun {
public:
    explicit CDevicePollRun(CPollDevice& device) : m_device(device), m_io(device.Io()) {}

    PollOutcome Run(std::span<CPollTag* const> tags, PacketParameters parameters);
    // Reports the tags bad (or counts their failure, where the revision
    // tolerates some).
    void ReportFailed(std::span<CPollTag* const> tags);

private:
    PollOutcome ReadPacket(const PlannedPacket& packet);
    // Sends the packet's request, again while the reply carries another
    // transaction identifier (where the revision compares them), and gives the
    // data of the reply that answers it; `connected` false when the connection
    // checked per packet could not be opened.
    std::optional<CReplyData> Exchange(CDeviceExchange& exchange, const PlannedPacket& packet, bool& connected);
    std::optional<CReplyData> CoveringData(const CDeviceExchange& exchange, const PlannedPacket& packet) const;
    void Decode(const PlannedPacket& packet, const CReplyData& data);
    void LogRefusal(const CFrameBuffer& reply, uint8_t functionCode, uint16_t start);

    CPollDevice& m_device;
    CChannelIo& m_io;
};

}  // namespace velmora::drivers
