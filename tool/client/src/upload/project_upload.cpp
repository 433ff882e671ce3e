/*
 * Runs an upload in two phases: a SOAP firmware query that can refuse the project, then a UDP
 * transfer in which a packet is sent only after the one before it was acknowledged. Run blocks its
 * caller in m_acks while the receive thread feeds the same waiter through OnDatagram, so the
 * receiver given to Run has to forward there.
 */
#include "upload/project_upload.h"

#include "calls/soap_calls.h"
#include "common/ipv4_text.h"
#include "upload/firmware_gate.h"
#include "upload/udp_broadcast_socket.h"

namespace velmora::client {

// Relies on the members' declaration order: m_target reads m_settings, and m_acks reads m_target.
// The 0 for a bad address is never waited on, since Run returns first.
CProjectUpload::CProjectUpload(UploadSettings settings)
    : m_settings(std::move(settings)), m_target(ParseDottedIPv4(m_settings.address)), m_acks(m_target.value_or(0)) {}

UploadOutcome CProjectUpload::Run(std::string_view utf8Project, int tagCount, IUdpReceiver& receiver) {
    UploadOutcome outcome;
    if (!m_target) {
        outcome.result = UploadResult::kBadAddress;
        return outcome;
    }
    CGetFirmWareInfoResponse firmware;
    // A failed query does not end the upload: both gates are skipped, handshake stays false and
    // the datagrams are still sent.
    if (CallGetFirmWareInfo(GatewayCall(m_settings.address, nullptr, m_settings.webPort), firmware) ==
        SoapResult::kOk) {
        outcome.tagLimit = TagLimitOfVersion(firmware.version);
        outcome.firmwareName = firmware.name;
        if (tagCount > *outcome.tagLimit) {
            outcome.result = UploadResult::kTooManyTags;
            return outcome;
        }
        if (!IsOwnFirmware(firmware.name)) {
            outcome.result = UploadResult::kForeignFirmware;
            return outcome;
        }
        outcome.handshake = true;
    }

    const std::vector<CUploadPacket> packets = BuildUploadPackets(utf8Project);
    outcome.packets = packets.size();
    CUdpBroadcastSocket socket(receiver, *m_target, m_settings.udpPort);
    // After a failed Open there is no socket, so the first Send fails and the result is
    // kNotAcknowledged.
    socket.Open();
    for (const CUploadPacket& packet : packets) {
        // Set before the send, because the acknowledgement can arrive on the receive thread before
        // Send returns.
        m_acks.Expect(packet);
        if (!socket.Send(packet.bytes) || !m_acks.Wait(m_settings.ackWait)) break;
        ++outcome.acknowledged;
    }
    // Without the empty check, a text too long to number would count as uploaded, 0 of 0 packets.
    outcome.result = !packets.empty() && outcome.acknowledged == packets.size() ? UploadResult::kUploaded
                                                                                : UploadResult::kNotAcknowledged;
    return outcome;
}

void CProjectUpload::OnDatagram(std::string_view datagram, uint32_t senderAddress) {
    m_acks.Offer(datagram, senderAddress);
}

}  // namespace velmora::client
