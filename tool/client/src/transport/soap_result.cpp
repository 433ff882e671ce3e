/*
 * Turns an exchange result into a short fixed text; the strings are literals, so the caller must
 * not free them.
 */
#include "transport/soap_result.h"

namespace velmora::client {

const char* SoapResultText(SoapResult result) {
    switch (result) {
    case SoapResult::kOk: return "ok";
    case SoapResult::kNoSocket: return "no socket";
    case SoapResult::kConnectFailed: return "connection failed";
    case SoapResult::kSendFailed: return "send failed";
    case SoapResult::kStopped: return "stopped";
    case SoapResult::kReplyTooLarge: return "reply too large";
    case SoapResult::kHttpStatus: return "HTTP status not 200";
    case SoapResult::kBadReply: return "no complete reply";
    case SoapResult::kBadRequest: return "request cannot be built";
    }
    // Reached only for a value without a case above, such as a number cast to the enum.
    return "unknown";
}

}  // namespace velmora::client
