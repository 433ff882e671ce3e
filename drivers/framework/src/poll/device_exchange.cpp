/*
 * Carries one request through the transport and classifies what came back. Transact stores the
 * transport's status in the reply, Check combines it with the framing's verdict and the match
 * against the request, and the result is kept for later questions such as Refused. The request
 * must be built before it is announced or transacted.
 */
#include "poll/device_exchange.h"

#include <string>

namespace velmora::drivers {

void CDeviceExchange::Announce() {
    const uint32_t counter = m_device.NextRequest();
    m_io.Sinks().Sent(m_device.UserHandle(), counter, m_request.Bytes().data(), m_request.Size());
}

ReplyCheck CDeviceExchange::Transact() {
    const IFraming& framing = m_io.Framing();
    m_reply.Reset(framing.ResetFill());
    // Verify returns any status other than good unchanged, so a transport failure reaches Check
    // this way.
    m_reply.SetStatus(m_io.Transport().Transact(m_request.Bytes(), framing, m_reply));
    m_check = Check();
    if (m_check == ReplyCheck::kFailed) DiscardLateReply();
    return m_check;
}

ReplyCheck CDeviceExchange::Check() const {
    const IFraming& framing = m_io.Framing();
    const FrameStatus status = framing.Verify(m_reply);
    if (status != FrameStatus::kGood && status != FrameStatus::kException) return ReplyCheck::kFailed;
    // Tested before ReplyAnswers so that a reply of another transaction is told apart from a
    // failure. Without identifiers both sides are empty and compare equal.
    if (framing.TransactionId(m_reply) != framing.TransactionId(m_request)) return ReplyCheck::kOtherTransaction;
    if (!ReplyAnswers(framing, m_request, m_reply)) return ReplyCheck::kFailed;
    return status == FrameStatus::kGood ? ReplyCheck::kAnswered : ReplyCheck::kRefused;
}

void CDeviceExchange::DiscardLateReply() {
    if (m_io.Framing().TransactionId(m_request)) return;
    const auto late = m_io.Transport().DiscardLateReply();
    // FirstLateReply is asked only when a late reply was seen, so a quiet wait does not use up the
    // single log line.
    if (!late || !m_device.FirstLateReply()) return;
    m_io.Sinks().Log(m_device.UserHandle(), kPluginLogError,
                     "unit " + std::to_string(m_device.Unit()) + " answers after its time-out, about " +
                         std::to_string(late->count()) + " ms after the request: raise the time-out");
}

bool CDeviceExchange::GotNoReply() const {
    // The size matters too: a time-out after some bytes does not count as silence.
    return m_reply.Size() == 0 && m_reply.Status() == FrameStatus::kTimedOut;
}

void CDeviceExchange::AnnounceReply() {
    m_io.Sinks().Received(m_device.UserHandle(), m_device.GoodReplyCount(), m_reply.Bytes().data(), m_reply.Size());
}

void CDeviceExchange::Sleep(uint32_t ms) {
    if (ms != 0 && !m_io.IsStopping()) m_io.SleepUnlessStopping(std::chrono::milliseconds(ms));
}

}  // namespace velmora::drivers
