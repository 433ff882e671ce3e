#pragma once
// The plug-in-wide callbacks through which polling reports values, frames,
// finished device polls and log lines. Each may be replaced at any time from any thread.
#include <atomic>
#include <cstdint>
#include <string>

#include "common/driver_plugin_abi.h"
#include "framework/tag_value.h"

namespace velmora::drivers {

using velmora::DevicePolledNotify;
using velmora::FrameNotify;
using velmora::LogNotify;
using velmora::TagReadNotify;

class CNotifySinks {
public:
    void SetTagRead(TagReadNotify callback) { m_tagRead.store(callback); }
    void SetFrames(FrameNotify sent, FrameNotify received) {
        m_sent.store(sent);
        m_received.store(received);
    }
    void SetDevicePolled(DevicePolledNotify callback) { m_polled.store(callback); }
    void SetLog(LogNotify callback) { m_log.store(callback); }

    void TagRead(void* context, const TagValue& value, int quality) const;
    void Sent(void* deviceUser, uint32_t counter, const uint8_t* frame, size_t length) const;
    void Received(void* deviceUser, uint32_t counter, const uint8_t* frame, size_t length) const;
    void DevicePolled(void* deviceUser) const;
    void Log(void* deviceUser, int level, const std::string& text) const;

private:
    std::atomic<TagReadNotify> m_tagRead{nullptr};
    std::atomic<FrameNotify> m_sent{nullptr};
    std::atomic<FrameNotify> m_received{nullptr};
    std::atomic<DevicePolledNotify> m_polled{nullptr};
    std::atomic<LogNotify> m_log{nullptr};
};

}  // namespace velmora::drivers
