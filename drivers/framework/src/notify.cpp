/*
 * Forwards driver events to host callbacks, skipping those that are not set. Each method loads its
 * atomic pointer once, so the pointer tested is the one called even if another thread replaces it
 * meanwhile.
 */
#include "framework/notify.h"

namespace velmora::drivers {

void CNotifySinks::TagRead(void* context, const TagValue& value, int quality) const {
    if (auto callback = m_tagRead.load()) callback(context, &value, quality);
}

void CNotifySinks::Sent(void* deviceUser, uint32_t counter, const uint8_t* frame, size_t length) const {
    if (auto callback = m_sent.load()) callback(deviceUser, counter, frame, static_cast<int>(length));
}

void CNotifySinks::Received(void* deviceUser, uint32_t counter, const uint8_t* frame, size_t length) const {
    if (auto callback = m_received.load()) callback(deviceUser, counter, frame, static_cast<int>(length));
}

void CNotifySinks::DevicePolled(void* deviceUser) const {
    if (auto callback = m_polled.load()) callback(deviceUser);
}

void CNotifySinks::Log(void* deviceUser, int level, const std::string& text) const {
    // The callback gets a pointer into the string, valid only while that string lives.
    if (auto callback = m_log.load()) callback(deviceUser, level, text.c_str());
}

}  // namespace velmora::drivers
