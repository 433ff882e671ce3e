// GetStatus, Read and Write.
#include "xmlda/soap_writer.h"
#include "xmlda/xml_da_items.h"
#include "xmlda/xml_da_service.h"

namespace velmora::www {
namespace {

// The value text of a Write item: the Value child found after DiagnosticInfo.
std::string WriteValueText(pugi::xml_node item) {
    CChildCursor cursor(item);
    cursor.Find("DiagnosticInfo");
    return cursor.Find("Value").child_value();
}

// Queues a Write item's value; a refused one leaves its error on the element.
bool QueueWrite(IXmlDaSource& source, pugi::xml_node element, CXmlDaErrors& errors, const XmlDaOptions& options,
                std::string_view clientHandle, std::string_view name, std::string_view valueText) {
    switch (source.QueueValueWrite(name, valueText)) {
    case XmlDaWriteResult::kQueued: return true;
    case XmlDaWriteResult::kUnknownItem:
        WriteUnknownItem(element, clientHandle, name);
        errors.AddUnknownItem(options.returnErrorText);
        return false;
    case XmlDaWriteResult::kBadType:
        WriteItemError(element, clientHandle, name, kBadType);
        errors.AddBadType(options.returnErrorText);
        return false;
    case XmlDaWriteResult::kOutOfRange:
        WriteItemError(element, clientHandle, name, kOutOfRange);
        errors.AddOutOfRange(options.returnErrorText);
        return false;
    }
    return false;
}

}  // namespace

std::string CXmlDaService::GetStatus(const CSoapRequest& request) {
    const pugi::xml_node operation = request.Operation("GetStatus");
    const XmlDaStatus status = m_source.Status();

    CSoapReplyWriter writer;
    pugi::xml_node response = AddResponse(writer.Body(), "GetStatus");
    FinishResponse(response);
    AddResultHeader(response, "GetStatus", TextAttribute(operation, "ClientRequestHandle"));
    pugi::xml_node statusElement = response.append_child("Status");
    AddAttribute(statusElement, "ProductVersion", status.productVersion);
    AddAttribute(statusElement, "StartTime", status.startTime);
    AddTextElement(statusElement, "StatusInfo", "Running");
    AddTextElement(statusElement, "VendorInfo", status.vendorInfo);
    AddTextElement(statusElement, "SupportedLocaleIDs", "en-us");
    AddTextElement(statusElement, "SupportedInterfaceVersions", "XML_DA_Version_1_0");
    return writer.Text();
}

std::string CXmlDaService::Read(const CSoapRequest& request) { return ReadOrWrite(request, "Read", false); }

std::string CXmlDaService::Write(const CSoapRequest& request) { return ReadOrWrite(request, "Write", true); }

std::string CXmlDaService::ReadOrWrite(const CSoapRequest& request, const char* operationName, bool queueWrites) {
    std::shared_lock readLock(m_soapLock, std::defer_lock);
    std::unique_lock writeLock(m_soapLock, std::defer_lock);
    if (queueWrites) {
        writeLock.lock();
    } else {
        readLock.lock();
    }
    const pugi::xml_node operation = request.Operation(operationName);
    const XmlDaOptions options = ReadOptions(ChildAnyCase(operation, "Options"));
    const pugi::xml_node itemList = ChildAnyCase(operation, "ItemList");

    CSoapReplyWriter writer;
    pugi::xml_node response = AddResponse(writer.Body(), operationName);
    FinishResponse(response);
    AddResultHeader(response, operationName, options.clientRequestHandle);
    pugi::xml_node replyItems = response.append_child("RItemList");
    CXmlDaErrors errors;
    for (pugi::xml_node item = itemList.child("Items"); item; item = item.next_sibling("Items")) {
        const std::string name = TextAttribute(item, "ItemName");
        const std::string clientHandle = TextAttribute(item, "ClientItemHandle");
        pugi::xml_node element = replyItems.append_child("Items");
        const std::optional<XmlDaItem> found = m_source.FindItem(name);
        if (!found) {
            WriteUnknownItem(element, clientHandle, name);
            errors.AddUnknownItem(options.returnErrorText);
            continue;
        }
        if (queueWrites && !QueueWrite(m_source, element, errors, options, clientHandle, name, WriteValueText(item))) {
            continue;
        }
        WriteItemValue(element, options, clientHandle, name, *found);
    }
    errors.Write(response);
    return writer.Text();
}

}  // namespace velmora::www
