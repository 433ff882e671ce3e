/*
 * Turns shared message fields into their wire text and back: quality words, request options, reply
 * header times and integers.
 */
#include "calls/soap_items.h"

#include <algorithm>
#include <climits>

#include "common/ascii_case.h"
#include "common/number_text.h"
#include "common/time_text.h"
#include "common/xml_document.h"

namespace velmora::client {
namespace {

const char* BoolText(bool value) { return value ? "true" : "false"; }

}  // namespace

uint16_t QualityFromText(std::string_view text) {
    if (EqualsIgnoreCase(text, "good")) return kQualityGood;
    if (EqualsIgnoreCase(text, "uncertain")) return kQualityUncertain;
    // Unknown or empty text counts as bad, so a value is never taken as good by default.
    return kQualityBad;
}

const char* QualityText(uint16_t quality) {
    if (quality == kQualityUncertain) return "uncertain";
    if (quality == kQualityGood) return "good";
    return "bad";
}

void CSoapRequestOptions::Write(CXmlDocument& doc) const {
    // The five flags are written even when false; the three texts below are left out when empty.
    doc.AddChildElement("Options");
    doc.SetChildAttribute("ReturnErrorText", BoolText(returnErrorText));
    doc.SetChildAttribute("ReturnDiagnosticInfo", BoolText(returnDiagnosticInfo));
    doc.SetChildAttribute("ReturnItemTime", BoolText(returnItemTime));
    doc.SetChildAttribute("ReturnItemPath", BoolText(returnItemPath));
    doc.SetChildAttribute("ReturnItemName", BoolText(returnItemName));
    if (!requestDeadline.empty()) doc.SetChildAttribute("RequestDeadline", requestDeadline);
    if (!clientRequestHandle.empty()) doc.SetChildAttribute("ClientRequestHandle", clientRequestHandle);
    if (!localeId.empty()) doc.SetChildAttribute("LocaleID", localeId);
}

// rcvTime is declared first and so is set first, which lets replyTime copy it; both start as the
// same local time.
CSoapReplyBase::CSoapReplyBase() : rcvTime(FormatLocalTimeIso()), replyTime(rcvTime) {}

int IntegerText(std::string_view text) {
    // Clamping comes before the cast, so 3000000000 becomes 2147483647 instead of wrapping to a
    // negative number.
    return static_cast<int>(std::clamp<long long>(TextToInteger(text), INT_MIN, INT_MAX));
}

}  // namespace velmora::client
