// GetStatus, Read and Write.
#include <atomic>

#include "xmlda/plain_item_request.h"
#include "xmlda/soap_writer.h"
#include "xmlda/xml_da_items.h"
#include "xmlda/xml_da_service.h"

namespace velmora::www {
namespace {

// About what one item adds to a reply, with its value, time and name.
constexpr std::size_t kReplyBytesPerItem = 256;
// About what a Read reply holds besides its items: envelope, header and errors.
constexpr std::size_t kReplyFrameBytes = 1024;

// The value text of a Write item: the Value child found after DiagnosticInfo.
std::string WriteValueText(pugi::xml_node item) {
    // The cursor keeps its place between the two Find calls, so the first one is made for that
    // effect alone and its result is dropped. The returned string is a copy, independent of the
    // request's XML; a Value without text gives an empty one.
    CChildCursor cursor(item);
    cursor.Find("DiagnosticInfo");
    return cursor.Find("Value").child_value();
}

// XML Schema's boolean texts "true" and "false" as the runtime's 1 and 0; the
// blanks around them collapse as the schema collapses them.
std::string_view BooleanNumberText(std::string_view text) {
    // The result is a view of a literal or of the argument, so the caller's text must outlive it.
    // " true\n" has first 1 and last 4, so the word is substr(1, 4), "true", and the result is
    // "1".
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    // A text of blanks alone has no first position; the empty word then matches neither name.
    const std::string_view word = first == std::string_view::npos ? "" : text.substr(first, last - first + 1);
    if (word == "true") return "1";
    if (word == "false") return "0";
    // Other texts go on whole, blanks included, for the source to judge: "TRUE" is not translated,
    // as the comparison heeds case.
    return text;
}

// The text queued for a tag: a Boolean also takes "true" and "false".
std::string_view WriteTextFor(const XmlDaItem& tag, std::string_view valueText) {
    return tag.itemType == 1 ? BooleanNumberText(valueText) : valueText;
}

// The response element with its result header, and its item list opened.
void OpenItemList(CXmlTextWriter& response, std::string_view operation, std::string_view clientRequestHandle) {
    // RItemList stays open on return: the caller adds the Items elements, closes it, and then
    // writes the errors, so that they follow the list instead of landing in it.
    AddResponse(response, operation);
    FinishResponse(response);
    AddResultHeader(response, operation, clientRequestHandle);
    response.Open("RItemList");
}

// Queues a Write item's value; a refused one leaves its error on the element.
bool QueueWrite(IXmlDaSource& source, CXmlTextWriter& element, CXmlDaErrors& errors, const XmlDaOptions& options,
                std::string_view clientHandle, std::string_view name, std::string_view valueText) {
    // The source looks the name up again, so an unknown item is handled here too, although
    // WriteItems has already found the tag. The Items element is the caller's to open and close.
    switch (source.QueueValueWrite(name, valueText)) {
    case XmlDaWriteResult::kQueued: return true;
    case XmlDaWriteResult::kUnknownItem:
        WriteUnknownItem(element, clientHandle, name);
        errors.AddUnknownItem(options.returnErrorText);
        return false;
    case XmlDaWriteResult::kBadType:
        // The unqualified kBadType is the item error's constant, not the enumerator in the case
        // label; the same goes for kOutOfRange below.
        WriteItemError(element, clientHandle, name, kBadType);
        errors.AddBadType(options.returnErrorText);
        return false;
    case XmlDaWriteResult::kOutOfRange:
        WriteItemError(element, clientHandle, name, kOutOfRange);
        errors.AddOutOfRange(options.returnErrorText);
        return false;
    }
    // Reached only by a value outside the enumerators, which counts as not queued.
    return false;
}

}  // namespace

std::string CXmlDaService::GetStatus(const CSoapRequest& request) {
    const pugi::xml_node operation = request.Operation("GetStatus");
    const XmlDaStatus status = m_source.Status();

    CSoapTextReply reply(m_maxReplyBytes);
    CXmlTextWriter& response = reply.Body();
    AddResponse(response, "GetStatus");
    FinishResponse(response);
    // The handle is read from the operation element itself, where Read and Write take it from
    // their options.
    AddResultHeader(response, "GetStatus", TextAttribute(operation, "ClientRequestHandle"));
    response.Open("Status");
    response.Attribute("ProductVersion", status.productVersion);
    response.Attribute("StartTime", status.startTime);
    response.TextElement("StatusInfo", "Running");
    response.TextElement("VendorInfo", status.vendorInfo);
    response.TextElement("SupportedLocaleIDs", "en-us");
    response.TextElement("SupportedInterfaceVersions", "XML_DA_Version_1_0");
    return reply.Text();
}

uint64_t CXmlDaService::NextInstance() {
    // Plans lie in thread-local storage and can outlive their service. A number that is not handed
    // out again keeps a later service from finding them, which an object's address could not
    // promise. The first service gets 1, so 0 stays the owner of none.
    static std::atomic<uint64_t> next{0};
    return ++next;
}

std::string CXmlDaService::Read(const CSoapRequest& request) {
    // The request is read before the lock is taken, which is then held only while tags are read
    // and the reply is built.
    const XmlDaItemRequest items = ReadItemRequest(request.Operation("Read"));
    std::shared_lock lock(m_soapLock);
    return ReplyOfPlan(MakeReadPlan(items, m_source));
}

bool CXmlDaService::ReadPlain(std::string_view text, std::string& reply) {
    std::shared_lock lock(m_soapLock);
    // The plan belongs to this thread, so it can be rewritten in place under a shared lock. The
    // pointer holds only until this thread's list of plans changes.
    if (XmlDaReadPlan* kept = FindReadPlan(m_instance, text, m_source.ProjectGeneration())) {
        RefreshReadPlan(*kept, m_source);
        reply = ReplyOfPlan(*kept);
        return true;
    }
    XmlDaItemRequest request;
    if (!ReadPlainItemRequest(text, "Read", request)) return false;
    XmlDaReadPlan plan = MakeReadPlan(request, m_source);
    // The reply is built before the plan is moved away. If it grows too large, the exception
    // leaves here and the plan is not kept.
    reply = ReplyOfPlan(plan);
    KeepReadPlan(m_instance, text, std::move(plan));
    return true;
}

std::string CXmlDaService::ReplyOfPlan(const XmlDaReadPlan& plan) {
    const XmlDaOptions& options = plan.options;
    std::size_t elementBytes = 0;
    for (const XmlDaReadPlanItem& item : plan.items) elementBytes += item.element.size();
    // The elements are already written, so their sizes can be summed: ten of 300 bytes give 3000 +
    // 1024 = 4024 as the expected size.
    CSoapTextReply reply(m_maxReplyBytes, elementBytes + kReplyFrameBytes);
    CXmlTextWriter& response = reply.Body();
    OpenItemList(response, "Read", options.clientRequestHandle);
    for (const XmlDaReadPlanItem& item : plan.items) response.RawElement(item.element);
    response.Close();
    CXmlDaErrors errors;
    // The plan records only whether some name was unknown, so the error is added once however many
    // there were.
    if (plan.anyUnknown) errors.AddUnknownItem(options.returnErrorText);
    errors.Write(response);
    return reply.Text();
}

std::string CXmlDaService::Write(const CSoapRequest& request) {
    const XmlDaItemRequest items = ReadItemRequest(request.Operation("Write"));
    std::unique_lock lock(m_soapLock);
    return WriteItems(items);
}

std::string CXmlDaService::WriteItems(const XmlDaItemRequest& request) {
    const XmlDaOptions& options = request.options;
    CSoapTextReply reply(m_maxReplyBytes, request.items.size() * kReplyBytesPerItem);
    CXmlTextWriter& response = reply.Body();
    OpenItemList(response, "Write", options.clientRequestHandle);
    CXmlDaErrors errors;
    // One item serves the whole loop so that its texts keep their room; its content counts only
    // after a successful lookup.
    XmlDaItem found;
    for (const auto& [name, clientHandle, element] : request.items) {
        response.Open("Items");
        if (!FindReplyItem(m_source, name, found)) {
            WriteUnknownItem(response, clientHandle, name);
            errors.AddUnknownItem(options.returnErrorText);
        } else if (!found.writable) {
            // Its accessRights say "readable": nothing is queued.
            WriteItemError(response, clientHandle, name, kReadOnly);
            errors.AddReadOnly(options.returnErrorText);
        } else if (QueueWrite(m_source, response, errors, options, clientHandle, name,
                              WriteTextFor(found, WriteValueText(element)))) {
            // This is the state read before the write was queued; the tag is not read again, so
            // the reply does not confirm the new value.
            WriteItemValue(response, options, clientHandle, name, found);
        }
        // Every branch ends here, giving one Items element for each requested item, in request
        // order.
        response.Close();
    }
    response.Close();
    errors.Write(response);
    return reply.Text();
}

}  // namespace velmora::www
