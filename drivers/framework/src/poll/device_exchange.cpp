#include "poll/device_exchange.h"

namespace velmora::drivers {

void CDeviceExchange::Announce() {
    const uint32_t counter = m_device.NextRequest();
    m_io.Sinks().Sent(m_device.UserHandle(), counter, m_request.Bytes().data(), m_request.Size());
}

FrameStatus CDeviceExchange::Transact() {
    m_reply.Reset(m_io.Framing().ResetFill());
    m_reply.SetStatus(m_io.Transport().Transact(m_request.Bytes(), m_io.Framing(), m_reply));
    return m_io.Framing().Verify(m_reply);
}

void CDeviceExchange::AnnounceReply() {
    m_io.Sinks().Received(m_device.UserHandle(), m_device.GoodReplyCount(), m_reply.Bytes().data(), m_reply.Size());
}

void CDeviceExchange::Sleep(uint32_t ms) {
    if (ms != 0 && !m_io.IsStopping()) m_io.SleepUnlessStopping(std::chrono::milliseconds(ms));
}

}  // namespace velmora::drivers
