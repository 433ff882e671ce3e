#pragma once
// One request of a device and its reply: counting, frame callbacks and the
// transaction on the channel's transport.
#include <optional>

#include "framework/frame_buffer.h"
#include "framework/poll_device.h"

namespace velmora::drivers {

enum class ReplyCheck {
    kAnswered,          // a good reply to this request
    kOtherTransaction,  // a good reply that carries another transaction identifier
    kRefused,           // an exception reply to this request
    kFailed,            // none, a bad one, or another unit's or function's
};

class CDeviceExchange {
public:
    explicit CDeviceExchange(CPollDevice& device) : m_device(device), m_io(device.Io()) {}

    CPollDevice& Device() { return m_device; }
    CChannelIo& Io() { return m_io; }
    const CFrameBuffer& Request() const { return m_request; }
    const CFrameBuffer& Reply() const { return m_reply; }

    // True when the last transaction ended with an exception reply to the request.
    bool Refused() const { return m_check == ReplyCheck::kRefused; }

    void Build(const CRequestPdu& pdu) { m_io.Framing().BuildRequest(m_device.Unit(), pdu, m_request); }
    // Adds 1 to the request counter and calls the sent-frame callback.
    void Announce();
    // Runs the transaction, verifies the reply and checks that it answers the
    // request, its transaction identifier (MBAP) included. After a failed
    // one, waits out a late reply where no transaction identifier could tell it.
    ReplyCheck Transact();
    // Without transaction identifiers a late reply would answer the next
    // request on the channel: wait it out and drop it. A device seen
    // answering late is logged once, with about how late.
    void DiscardLateReply();
    // True when the last transaction timed out without a byte of reply.
    bool GotNoReply() const;
    void CountGoodReply() { m_device.CountGoodReply(); }
    // Calls the received-frame callback with the bytes received.
    void AnnounceReply();
    void Sleep(uint32_t ms);

private:
    ReplyCheck Check() const;

    CPollDevice& m_device;
    CChannelIo& m_io;
    CFrameBuffer m_request;
    CFrameBuffer m_reply;
    ReplyCheck m_check = ReplyCheck::kFailed;
};

}  // namespace velmora::drivers
