#pragma once
// The administration messages the tool sends to a runtime or gateway, and the
// reply fields it reads.
#include <string>
#include <string_view>
#include <vector>

#include "calls/soap_items.h"

namespace velmora::client {

// Requests whose method element is empty.
std::string BuildEmptyRequest(std::string_view method);

struct CSetCommandRequest {
    std::string firmWare;
    int actionId = 0;
    std::string Build() const;
};

struct CSetNetWorkParameterRequest {
    std::vector<CNetWorkParameterItem> items;
    std::string Build() const;
};

struct CSetSystemTimeRequest {
    int updateInterval = 0;
    std::string dateTime;
    std::string Build() const;
};

// GetAlarmList (nAlarmID) or GetSMSList (nSMSID).
struct CFrameListRequest {
    bool serverFrames = false;
    int fromId = 0;
    std::string Method() const { return serverFrames ? "GetSMSList" : "GetAlarmList"; }
    std::string Build() const;
};

struct CGetFirmWareInfoResponse {
    std::string name;
    std::string version;
    void Read(std::string_view reply);
};

// Whole numbers as the runtime writes them: memory sizes go past 2 GiB.
struct CGetMemoryInfoResponse {
    long long memoryLoad = 0;
    long long totalPhys = 0;
    long long usedPhys = 0;
    void Read(std::string_view reply);
};

struct CGetSystemTimeResponse {
    int updateInterval = 0;
    std::string dateTime;
    void Read(std::string_view reply);
};

struct CFrameListResponse {
    std::vector<CAlarmRecord> records;
    void Read(std::string_view reply, bool serverFrames);
};

struct CGetConfigFileResponse {
    std::string projectText;  // UTF-8
    void Read(std::string_view reply);
};

}  // namespace velmora::client
