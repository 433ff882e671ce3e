/*
 * Builds the administration requests as SOAP text and reads the replies into plain structs. Each
 * Build fills a request document named after its method, and each Read first goes through
 * OpenResult to reach the result element. When that fails, Read returns without touching its
 * fields, so a fresh struct keeps its defaults and the caller gets no other sign of the failure.
 */
#include "calls/gateway_messages.h"

#include <algorithm>

#include "calls/base64_text.h"
#include "calls/soap_envelope.h"
#include "common/number_text.h"
#include "common/text_convert.h"

namespace velmora::client {
namespace {

// Opens the reply and finds `<method>Response > <method>Result` as the current child.
bool OpenResult(CXmlDocument& doc, std::string_view reply, const std::string& method) {
    return OpenResponse(doc, reply, method + "Response") && doc.FindChildElement(method + "Result");
}

}  // namespace

std::string BuildEmptyRequest(std::string_view method) { return CRequestDocument(method).Text(); }

std::string CSetCommandRequest::Build() const {
    CRequestDocument request("SetCommand");
    request.Doc().SetAttribute("szFirmWare", firmWare);
    request.Doc().SetAttribute("nActionID", actionId);
    return request.Text();
}

std::string CSetNetWorkParameterRequest::Build() const {
    CRequestDocument request("SetNetWorkParameter");
    CXmlDocument& doc = request.Doc();
    doc.AddChildElement("NetWork");
    // Makes NetWork the parent of the Items added below. Without any items an empty NetWork
    // element is still sent.
    doc.IntoElement();
    for (const CNetWorkParameterItem& item : items) {
        doc.AddChildElement("Items");
        doc.SetChildAttribute("Name", item.name);
        doc.SetChildAttribute("IP", item.ip);
        doc.SetChildAttribute("Mask", item.mask);
        doc.SetChildAttribute("Gateway", item.gateway);
    }
    return request.Text();
}

std::string CSetSystemTimeRequest::Build() const {
    CRequestDocument request("SetSystemTime");
    request.Doc().SetAttribute("UpdateInterval", updateInterval);
    request.Doc().SetAttribute("DateTime", dateTime);
    return request.Text();
}

std::string CFrameListRequest::Build() const {
    CRequestDocument request(Method());
    // The same flag picks the method name and the attribute, so GetSMSList goes with nSMSID and
    // GetAlarmList with nAlarmID.
    request.Doc().SetAttribute(serverFrames ? "nSMSID" : "nAlarmID", fromId);
    return request.Text();
}

void CGetFirmWareInfoResponse::Read(std::string_view reply) {
    CXmlDocument doc;
    if (!OpenResult(doc, reply, "GetFirmWareInfo")) return;
    name = doc.GetChildAttribute("Name");
    version = doc.GetChildAttribute("Version");
}

void CGetMemoryInfoResponse::Read(std::string_view reply) {
    CXmlDocument doc;
    if (!OpenResult(doc, reply, "GetMemoryInfo")) return;
    memoryLoad = TextToInteger(doc.GetChildAttribute("MemoryLoad"));
    totalPhys = TextToInteger(doc.GetChildAttribute("TotalPhys"));
    usedPhys = TextToInteger(doc.GetChildAttribute("UsedPhys"));
}

void CGetSystemTimeResponse::Read(std::string_view reply) {
    CXmlDocument doc;
    if (!OpenResult(doc, reply, "GetSystemTime")) return;
    updateInterval = IntegerText(doc.GetChildAttribute("UpdateInterval"));
    dateTime = doc.GetChildAttribute("DateTime");
}

// The flag must be the one the request was built with, or the result element's name does not match
// and nothing is read. Records are appended, so a reused struct keeps its earlier ones.
void CFrameListResponse::Read(std::string_view reply, bool serverFrames) {
    CXmlDocument doc;
    if (!OpenResult(doc, reply, serverFrames ? "GetSMSList" : "GetAlarmList")) return;
    doc.IntoElement();
    while (doc.FindChildElement("Items")) {
        CAlarmRecord record;
        record.source = doc.GetChildAttribute("Source");
        record.message = doc.GetChildAttribute("Message");
        record.activeTime = doc.GetChildAttribute("ActiveTime");
        // Replaces each T, the separator of date and time, with a blank: "T08:30:00" becomes "
        // 08:30:00".
        std::replace(record.activeTime.begin(), record.activeTime.end(), 'T', ' ');
        record.severity = IntegerText(doc.GetChildAttribute("Severity"));
        record.actorId = doc.GetChildAttribute("ActorID");
        records.push_back(std::move(record));
    }
}

void CGetConfigFileResponse::Read(std::string_view reply) {
    CXmlDocument doc;
    if (!OpenResult(doc, reply, "GetConfigFile")) return;
    std::string bytes = Base64DecodeLenient(doc.GetChildData());
    // Cuts the text before the first zero byte: 10 bytes with a zero at index 7 leave 7. Without
    // one, find gives npos, the largest size, and min keeps the full length.
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    // Checked after the cut, so bytes behind the zero do not count. Text that is not UTF-8 leaves
    // projectText as it was.
    if (IsValidUtf8(bytes)) projectText = std::move(bytes);
}

}  // namespace velmora::client
