#pragma once
// One project upload to a gateway: the firmware handshake over SOAP with its
// tag-limit gate, then every datagram sent once and acknowledged in turn.
// Runs on the caller's thread; acknowledgements come through OnDatagram.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "upload/upload_ack.h"
#include "upload/udp_broadcast_socket.h"
#include "upload/upload_packets.h"

namespace velmora::client {

struct UploadSettings {
    std::string address;  // dotted IPv4, checked
    uint16_t webPort = 80;
    uint16_t udpPort = kUploadPort;
    std::chrono::milliseconds ackWait{5000};
};

enum class UploadResult {
    kUploaded,         // every packet acknowledged
    kBadAddress,       // not four octets 0-255: nothing sent
    kTooManyTags,      // more tags than the firmware takes
    kForeignFirmware,  // the gateway runs another firmware
    kNotAcknowledged,  // a packet was not acknowledged in time
};

struct UploadOutcome {
    UploadResult result = UploadResult::kNotAcknowledged;
    bool handshake = false;           // the firmware answered and passed
    std::optional<int> tagLimit;      // the limit by the firmware, when it answered
    std::string firmwareName;         // as the gateway gave it
    std::size_t acknowledged = 0;     // packets acknowledged
    std::size_t packets = 0;          // packets of the upload
};

class CProjectUpload {
public:
    explicit CProjectUpload(UploadSettings settings);

    // The address as a number, none when it is not four octets 0-255.
    std::optional<uint32_t> TargetAddress() const { return m_target; }
    // Handshake and datagrams. The socket hands its datagrams to `receiver`,
    // which passes them on to OnDatagram.
    UploadOutcome Run(std::string_view utf8Project, int tagCount, IUdpReceiver& receiver);
    // Called on the receive thread for every datagram.
    void OnDatagram(std::string_view datagram, uint32_t senderAddress);

private:
    UploadSettings m_settings;
    std::optional<uint32_t> m_target;
    CAckWaiter m_acks;
};

}  // namespace velmora::client
