/*
 * Builds SOAP request texts, posts them to a local or gateway destination and hands successful
 * replies to the matching reader. A SoapCall from ModeCall, GatewayCall or NetworkSettingsCall
 * says where to post, and the Call functions pair it with a method name, a body and a reply
 * capacity. Calls that want data go through ExchangeAndRead, while the setting calls use Exchange
 * directly and keep only the result. No state is kept between calls.
 */
#include "calls/soap_calls.h"

#include <algorithm>

#include "transport/request_block.h"
#include "transport/soap_post.h"

namespace velmora::client {
namespace {

// Posts the body; on kOk `reply` holds the reply's body.
SoapResult Exchange(const SoapCall& call, std::string_view method, const std::string& body, std::size_t capacity,
                    std::string& reply) {
    // Without a block nothing is posted, so kBadRequest tells the caller that the request failed
    // before any network traffic.
    const auto block = BuildRequestBlock(call.url, method, body);
    if (!block) return SoapResult::kBadRequest;
    return SoapPostTo(call.destination, *block, capacity, &reply, call.cancel);
}

// The reader runs before this returns, so the callers' lambdas may capture the response by
// reference. It has no result of its own: a reply it can't use still ends as kOk.
template <typename Reader>
SoapResult ExchangeAndRead(const SoapCall& call, std::string_view method, const std::string& body,
                           std::size_t capacity, Reader read) {
    std::string reply;
    const SoapResult result = Exchange(call, method, body, capacity, reply);
    if (result == SoapResult::kOk) read(reply);
    return result;
}

}  // namespace

// Destination and URL must come from the same target, so that the request line names the place the
// post goes to.
SoapCall ModeCall(const SoapTarget& target, const CWakeSignal* cancel) {
    return {ResolveDestination(target, true), ModeSoapUrl(target), cancel};
}

SoapCall GatewayCall(const std::string& address, const CWakeSignal* cancel, uint16_t port) {
    return {{address, port, kReplyWait}, RemoteSoapUrl(address, port), cancel};
}

SoapResult CallRead(const SoapCall& call, const CReadRequest& request, CReadResponse& response) {
    // Room grows with the number of items asked for: 100 items allow 204800 bytes. An empty list
    // counts as one item and still gets 2048, since a capacity of zero would leave no room for a
    // reply. The explicit std::size_t is needed because the literal 1 is an int and std::max wants
    // one type.
    const std::size_t capacity = kReadCapacityPerItem * std::max<std::size_t>(1, request.itemList.items.size());
    return ExchangeAndRead(call, "Read", request.Build(), capacity,
                           [&](const std::string& reply) { ReadReadResponse(reply, response); });
}

SoapResult CallWrite(const SoapCall& call, const CWriteRequest& request, CWriteResponse& response) {
    return ExchangeAndRead(call, "Write", request.Build(), kReplyCapacity,
                           [&](const std::string& reply) { ReadWriteResponse(reply, response); });
}

SoapResult CallGetFirmWareInfo(const SoapCall& call, CGetFirmWareInfoResponse& response) {
    return ExchangeAndRead(call, "GetFirmWareInfo", BuildEmptyRequest("GetFirmWareInfo"), kReplyCapacity,
                           [&](const std::string& reply) { response.Read(reply); });
}

SoapResult CallSetCommand(const SoapCall& call, const CSetCommandRequest& request) {
    std::string reply;
    // The reply text is dropped; the caller learns only whether the exchange worked.
    return Exchange(call, "SetCommand", request.Build(), kReplyCapacity, reply);
}

SoapResult CallGetMemoryInfo(const SoapCall& call, CGetMemoryInfoResponse& response) {
    return ExchangeAndRead(call, "GetMemoryInfo", BuildEmptyRequest("GetMemoryInfo"), kReplyCapacity,
                           [&](const std::string& reply) { response.Read(reply); });
}

SoapCall NetworkSettingsCall(const std::string& address, const CWakeSignal* cancel, uint16_t port) {
    SoapCall call = GatewayCall(address, cancel, port);
    // Only the reply wait differs from an ordinary gateway call; address, URL and cancel signal
    // stay as GatewayCall set them.
    call.destination.replyWait = kNetworkSettingsReplyWait;
    return call;
}

SoapResult CallSetNetWorkParameter(const SoapCall& call, const CSetNetWorkParameterRequest& request) {
    std::string reply;
    return Exchange(call, "SetNetWorkParameter", request.Build(), kReplyCapacity, reply);
}

SoapResult CallGetSystemTime(const SoapCall& call, CGetSystemTimeResponse& response) {
    return ExchangeAndRead(call, "GetSystemTime", BuildEmptyRequest("GetSystemTime"), kReplyCapacity,
                           [&](const std::string& reply) { response.Read(reply); });
}

SoapResult CallSetSystemTime(const SoapCall& call, const CSetSystemTimeRequest& request) {
    std::string reply;
    return Exchange(call, "SetSystemTime", request.Build(), kReplyCapacity, reply);
}

SoapResult CallGetFrameList(const SoapCall& call, const CFrameListRequest& request, CFrameListResponse& response) {
    // The request supplies its own method name, and its serverFrames also goes to the reader, so
    // the reply is read for the same kind of list that was asked for.
    return ExchangeAndRead(call, request.Method(), request.Build(), kFrameListCapacity,
                           [&](const std::string& reply) { response.Read(reply, request.serverFrames); });
}

SoapResult CallGetConfigFile(const SoapCall& call, CGetConfigFileResponse& response) {
    return ExchangeAndRead(call, "GetConfigFile", BuildEmptyRequest("GetConfigFile"), kConfigFileCapacity,
                           [&](const std::string& reply) { response.Read(reply); });
}

}  // namespace velmora::client
