#pragma once
// Records what polling reports: give each tag a CTagProbe as user handle and
// each device a CDeviceProbe; install the sinks with InstallProbeSinks.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "framework/notify.h"
#include "framework/tag_value.h"

namespace velmora::drivers::testing {

struct Report {
    TagValue value;
    std::string text;  // a String value's text
    int quality = -1;
};

class CTagProbe {
public:
    void Record(const TagValue& value, int quality);
    std::vector<Report> Reports() const;
    Report Last() const;
    size_t Count() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Report> m_reports;
};

class CDeviceProbe {
public:
    void RecordSent(uint32_t counter, const uint8_t* frame, int length);
    void RecordReceived(uint32_t counter, const uint8_t* frame, int length);
    std::vector<std::vector<uint8_t>> Sent() const;
    std::vector<std::vector<uint8_t>> Received() const;
    uint32_t LastSentCounter() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::vector<uint8_t>> m_sent;
    std::vector<std::vector<uint8_t>> m_received;
    uint32_t m_lastSentCounter = 0;
};

// Tag-read callbacks go to the CTagProbe given as user handle, frame
// callbacks to the CDeviceProbe given as device user handle.
void InstallProbeSinks(CNotifySinks& sinks);

}  // namespace velmora::drivers::testing
