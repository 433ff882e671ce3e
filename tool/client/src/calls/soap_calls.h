#pragma once
// The eleven SOAP calls of the tool: build the request, post it, read the
// reply. Each returns the exchange's result; on anything but kOk the response
// keeps its defaults. A 200 reply of another shape is kOk with defaults too.
#include <cstddef>
#include <string>
#include <vector>

#include "calls/gateway_messages.h"
#include "calls/item_messages.h"
#include "common/wake_signal.h"
#include "transport/soap_result.h"
#include "transport/soap_target.h"

namespace velmora::client {

// Reply capacities, head included.
inline constexpr std::size_t kReplyCapacity = 102400;
inline constexpr std::size_t kFrameListCapacity = 512000;
inline constexpr std::size_t kConfigFileCapacity = 10485760;
inline constexpr std::size_t kReadCapacityPerItem = 2048;

// Where one call goes and the URL its request line names.
struct SoapCall {
    SoapDestination destination;
    std::string url;
    const CWakeSignal* cancel = nullptr;
};

// A call that follows the local mode (Read, Write, frame lists, SetCommand).
SoapCall ModeCall(const SoapTarget& target, const CWakeSignal* cancel = nullptr);
// A call that always goes to the gateway address, on port 80 unless told.
SoapCall GatewayCall(const std::string& address, const CWakeSignal* cancel = nullptr, uint16_t port = 80);
// The network settings call: the address on port 80 unless told, waiting 1 s for reply data.
SoapCall NetworkSettingsCall(const std::string& address, const CWakeSignal* cancel = nullptr, uint16_t port = 80);

SoapResult CallRead(const SoapCall& call, const CReadRequest& request, CReadResponse& response);
SoapResult CallWrite(const SoapCall& call, const CWriteRequest& request, CWriteResponse& response);
SoapResult CallGetFirmWareInfo(const SoapCall& call, CGetFirmWareInfoResponse& response);
SoapResult CallSetCommand(const SoapCall& call, const CSetCommandRequest& request);
SoapResult CallGetMemoryInfo(const SoapCall& call, CGetMemoryInfoResponse& response);
SoapResult CallSetNetWorkParameter(const SoapCall& call, const CSetNetWorkParameterRequest& request);
SoapResult CallGetSystemTime(const SoapCall& call, CGetSystemTimeResponse& response);
SoapResult CallSetSystemTime(const SoapCall& call, const CSetSystemTimeRequest& request);
SoapResult CallGetFrameList(const SoapCall& call, const CFrameListRequest& request, CFrameListResponse& response);
SoapResult CallGetConfigFile(const SoapCall& call, CGetConfigFileResponse& response);

}  // namespace velmora::client
