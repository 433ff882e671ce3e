/*
 * Stores what the driver reports through its callbacks, for tests to look at later. The installed
 * sinks are plain functions that cast the user handle back to a probe and pass the data on to it.
 * Each probe guards its records with its own mutex and hands out copies, so a test can read while
 * callbacks still arrive on another thread.
 */
#include "support/tag_probe.h"

namespace velmora::drivers::testing {

void CTagProbe::Record(const TagValue& value, int quality) {
    std::lock_guard lock(m_mutex);
    Report report{value, {}, quality};
    if (value.type == kTypeString && value.value.text) report.text = value.value.text;
    // The text was copied above; clearing the pointer keeps the report from pointing into the
    // caller's memory. For other types this assigns the member to itself and changes nothing.
    report.value.value.text = value.type == kTypeString ? nullptr : report.value.value.text;
    m_reports.push_back(report);
}

std::vector<Report> CTagProbe::Reports() const {
    std::lock_guard lock(m_mutex);
    return m_reports;
}

Report CTagProbe::Last() const {
    std::lock_guard lock(m_mutex);
    // Before the first report this gives a default one, with quality -1.
    return m_reports.empty() ? Report{} : m_reports.back();
}

size_t CTagProbe::Count() const {
    std::lock_guard lock(m_mutex);
    return m_reports.size();
}

void CTagProbe::Clear() {
    std::lock_guard lock(m_mutex);
    m_reports.clear();
}

void CDeviceProbe::RecordSent(uint32_t counter, const uint8_t* frame, int length) {
    std::lock_guard lock(m_mutex);
    // Copies the bytes, so the frame need only live for the call.
    m_sent.emplace_back(frame, frame + length);
    m_lastSentCounter = counter;
}

void CDeviceProbe::RecordReceived(uint32_t, const uint8_t* frame, int length) {
    std::lock_guard lock(m_mutex);
    m_received.emplace_back(frame, frame + length);
}

std::vector<std::vector<uint8_t>> CDeviceProbe::Sent() const {
    std::lock_guard lock(m_mutex);
    return m_sent;
}

std::vector<std::vector<uint8_t>> CDeviceProbe::Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

uint32_t CDeviceProbe::LastSentCounter() const {
    std::lock_guard lock(m_mutex);
    return m_lastSentCounter;
}

void CDeviceProbe::Clear() {
    std::lock_guard lock(m_mutex);
    // Only the frames go; the last sent counter keeps its value.
    m_sent.clear();
    m_received.clear();
}

namespace {

// The context must be a CTagProbe; unlike the frame callbacks below, this one does not skip a null
// handle.
void OnTagRead(void* context, const TagValue* value, int quality) {
    static_cast<CTagProbe*>(context)->Record(*value, quality);
}

void OnSent(void* device, uint32_t counter, const uint8_t* frame, int length) {
    if (device) static_cast<CDeviceProbe*>(device)->RecordSent(counter, frame, length);
}

void OnReceived(void* device, uint32_t counter, const uint8_t* frame, int length) {
    if (device) static_cast<CDeviceProbe*>(device)->RecordReceived(counter, frame, length);
}

}  // namespace

void InstallProbeSinks(CNotifySinks& sinks) {
    sinks.SetTagRead(OnTagRead);
    sinks.SetFrames(OnSent, OnReceived);
}

}  // namespace velmora::drivers::testing
