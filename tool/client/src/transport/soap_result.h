#pragma once
// Results of a SOAP exchange: 0 for a 200 reply read whole, negative codes for
// every way the exchange can fail.
namespace velmora::client {

enum class SoapResult : int {
    kOk = 0,
    kNoSocket = -3,         // the socket could not be created
    kConnectFailed = -4,    // refused, unreachable, bad address or no connection in time
    kSendFailed = -5,
    kStopped = -6,          // a stop interrupted the exchange
    kReplyTooLarge = -7,    // the reply outgrew the caller's capacity
    kHttpStatus = -8,       // the reply's status is not 200
    kBadReply = -9,         // no reply in time, a malformed head, or a body cut short
    kBadRequest = -10,      // the URL cannot go into a request line, or the head is too long
};

// A short English text for logs.
const char* SoapResultText(SoapResult result);

}  // namespace velmora::client
