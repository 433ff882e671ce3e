/*
 * Builds the XML-DA Read and Write requests and reads their replies, which share one layout and
 * therefore one reader. The document class works with a current position: IntoElement makes the
 * current child the parent for what follows and OutOfElement goes back, so the two have to be
 * balanced wherever more siblings come after. The two functions at the end fill requests from
 * plain tag names and values, ready for Build.
 */
#include "calls/item_messages.h"

#include "calls/soap_envelope.h"
#include "common/ascii_case.h"

namespace velmora::client {
namespace {

// Case does not matter, and any other text, an empty one included, counts as kServerOther.
int ServerStateFromText(std::string_view text) {
    if (EqualsIgnoreCase(text, "running")) return kServerRunning;
    if (EqualsIgnoreCase(text, "noConfig")) return kServerNoConfig;
    return kServerOther;
}

void SetIfNotEmpty(CXmlDocument& doc, const char* name, const std::string& text) {
    if (!text.empty()) doc.SetChildAttribute(name, text);
}

// The current child is an Items element; reads it and its Value and Quality.
CItemValue ReadItem(CXmlDocument& doc) {
    CItemValue item;
    item.itemPath = doc.GetChildAttribute("ItemPath");
    // Stays the item's type only if there is no Value element; otherwise the xsi:type read below
    // replaces it.
    item.valueType = doc.GetChildAttribute("ReqType");
    item.itemName = doc.GetChildAttribute("ItemName");
    item.clientItemHandle = doc.GetChildAttribute("ClientItemHandle");
    item.timestamp = doc.GetChildAttribute("Timestamp");
    item.resultId = doc.GetChildAttribute("ResultID");
    item.valueTypeQualifier = doc.GetChildAttribute("ValueTypeQualifier");
    doc.IntoElement();
    if (doc.FindChildElement("Value")) {
        item.value = doc.GetChildData();
        item.valueType = doc.GetChildAttribute("xsi:type");
    }
    // Without a Quality element the item keeps the default quality of its struct.
    if (doc.FindChildElement("Quality")) item.quality = QualityFromText(doc.GetChildAttribute("QualityField"));
    // Returns to the level of the Items elements, so that the caller's next search finds the
    // following item and not a child of this one.
    doc.OutOfElement();
    return item;
}

void ReadItemsResponse(std::string_view reply, std::string_view responseName, std::string_view resultName,
                       CItemsResponse& response) {
    CXmlDocument doc;
    if (!OpenResponse(doc, reply, responseName)) return;
    // The result element is optional here: without it the header keeps its defaults and the item
    // list is still read. Without an item list, the header alone is filled.
    if (doc.FindChildElement(resultName)) {
        response.header.rcvTime = doc.GetChildAttribute("RcvTime");
        response.header.replyTime = doc.GetChildAttribute("ReplyTime");
        response.header.clientRequestHandle = doc.GetChildAttribute("ClientRequestHandle");
        response.header.revisedLocaleId = doc.GetChildAttribute("RevisedLocaleID");
        response.header.serverState = ServerStateFromText(doc.GetChildAttribute("ServerState"));
    }
    if (!doc.FindChildElement("RItemList")) return;
    response.reserved = doc.GetChildAttribute("Reserved");
    doc.IntoElement();
    while (doc.FindChildElement("Items")) response.items.push_back(ReadItem(doc));
}

}  // namespace

std::string CReadRequest::Build() const {
    CRequestDocument request("Read");
    CXmlDocument& doc = request.Doc();
    // Options come before ItemList, the order in which the XML-DA schema has them.
    options.Write(doc);
    doc.AddChildElement("ItemList");
    doc.SetChildAttribute("MaxAge", itemList.maxAge);
    doc.SetChildAttribute("ReqType", itemList.reqType);
    // The list's own path is left out when empty, while the attributes of the single items below
    // are written even then.
    SetIfNotEmpty(doc, "ItemPath", itemList.itemPath);
    doc.IntoElement();
    for (const CReadRequestItem& item : itemList.items) {
        doc.AddChildElement("Items");
        doc.SetChildAttribute("ItemPath", item.itemPath);
        doc.SetChildAttribute("ReqType", item.reqType);
        doc.SetChildAttribute("ItemName", item.itemName);
        doc.SetChildAttribute("ClientItemHandle", item.clientItemHandle);
        doc.SetChildAttribute("MaxAge", item.maxAge);
    }
    return request.Text();
}

std::string CWriteRequest::Build() const {
    CRequestDocument request("Write");
    CXmlDocument& doc = request.Doc();
    options.Write(doc);
    doc.AddChildElement("ItemList");
    SetIfNotEmpty(doc, "ItemPath", itemPath);
    doc.IntoElement();
    for (const CItemValue& item : items) {
        doc.AddChildElement("Items");
        SetIfNotEmpty(doc, "ClientItemHandle", item.clientItemHandle);
        SetIfNotEmpty(doc, "Timestamp", item.timestamp);
        // Written even when empty, unlike the optional attributes around it.
        doc.SetChildAttribute("ValueTypeQualifier", item.valueTypeQualifier);
        SetIfNotEmpty(doc, "ItemName", item.itemName);
        // Value and Quality belong inside this item. The matching OutOfElement makes the next
        // Items a sibling instead of nesting it in this one.
        doc.IntoElement();
        doc.AddChildElement("Value", item.value);
        // Applies to the child added last, so it has to stand between adding Value and adding
        // Quality.
        doc.SetChildAttribute("xsi:type", item.valueType);
        doc.AddChildElement("Quality");
        doc.SetChildAttribute("QualityField", QualityText(item.quality));
        doc.OutOfElement();
    }
    return request.Text();
}

void ReadReadResponse(std::string_view reply, CReadResponse& response) {
    ReadItemsResponse(reply, "ReadResponse", "ReadResult", response);
}

void ReadWriteResponse(std::string_view reply, CWriteResponse& response) {
    ReadItemsResponse(reply, "WriteResponse", "WriteResult", response);
}

CReadRequest TagValuesRequest(const std::vector<std::string>& names) {
    CReadRequest request;
    request.options.returnItemTime = true;
    request.options.returnItemName = true;
    request.itemList.items.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        CReadRequestItem item;
        item.itemName = names[i];
        // Handles count from 1 in the order of the names: for {"A", "B"} they are "1" and "2", so
        // a returned handle less one is the index of the name.
        item.clientItemHandle = std::to_string(i + 1);
        request.itemList.items.push_back(std::move(item));
    }
    return request;
}

CWriteRequest TagWriteRequest(const std::string& name, const std::string& value) {
    CWriteRequest request;
    request.options.returnItemName = true;
    CItemValue item;
    item.itemName = name;
    item.value = value;
    // Set explicitly because Build writes a Quality element for every item. The value type is not
    // set here and keeps its default.
    item.quality = kQualityGood;
    request.items.push_back(std::move(item));
    return request;
}

}  // namespace velmora::client
