/*
 * Turns the option and item elements of a request into plain structs, and writes the parts that
 * replies have in common. A reply starts with AddResponse, which leaves its element open for
 * further attributes; FinishResponse then adds the namespace, and AddResultHeader writes the first
 * child. Item elements are opened and closed by the caller, and the functions here fill them,
 * attributes before children. CXmlDaErrors collects codes while the items are handled and is
 * written once they are done.
 */
#include "xmlda/xml_da_items.h"

#include "common/time_text.h"
#include "xmlda/soap_request.h"
#include "xmlda/soap_writer.h"

namespace velmora::www {
namespace {

struct TypeNames {
    std::string_view qualifier;
    std::string_view xsd;
};

// The type code is the index, so the order of the rows matters: code 6 finds VT_R4 and xsd:float.
// A row put in the middle would shift the codes after it. Row 0 also serves codes that have no
// row.
constexpr TypeNames kTypeNames[] = {
    {"Native", ""},          {"VT_BOOL", "xsd:boolean"}, {"VT_UI2", "xsd:unsignedShort"},
    {"VT_I2", "xsd:short"},  {"VT_UI4", "xsd:unsignedInt"}, {"VT_I4", "xsd:int"},
    {"VT_R4", "xsd:float"},  {"VT_R8", "xsd:double"},    {"VT_BSTR", "xsd:string"},
};

// The table has rows 0 to 8, so code 9 and above get row 0: "Native" and an empty xsd name, which
// makes WriteTypedValue leave out the type.
const TypeNames& NamesOf(uint16_t typeCode) {
    return typeCode < std::size(kTypeNames) ? kTypeNames[typeCode] : kTypeNames[0];
}

// The tabs are part of the text that clients receive. The refresh text below differs only in the
// length of that run, so the two can't be merged without changing a reply.
constexpr const char* kUnknownItemText =
    "The item ID is not defined in the server address space \t\t\t\t\t\t\t\t\t\t  or no longer exists in the server "
    "address space";
constexpr const char* kUnknownItemRefreshText =
    "The item ID is not defined in the server address space \t\t\t\t\t\t\t\t\t\t\t\t  or no longer exists in the "
    "server address space";

constexpr const char* kBadTypeText =
    "The server cannot convert the data between the specified format and the canonical data type.";
constexpr const char* kOutOfRangeText = "The value was out of range.";
constexpr const char* kReadOnlyText = "The value is read only and may not be written to.";
constexpr const char* kOutOfMemoryText = "Not enough memory to complete the requested operation.";

}  // namespace

XmlDaOptions ReadOptions(pugi::xml_node options) {
    XmlDaOptions result;
    result.returnErrorText = BoolAttribute(options, "ReturnErrorText");
    result.returnItemTime = BoolAttribute(options, "ReturnItemTime");
    result.returnItemName = BoolAttribute(options, "ReturnItemName");
    result.clientRequestHandle = TextAttribute(options, "ClientRequestHandle");
    return result;
}

// Finds both attributes in one pass and stops once it has them. The result holds views into the
// parsed document, which must outlive it.
XmlDaItemReference ReadItemReference(pugi::xml_node item) {
    // Null means not met yet, which differs from met but empty: with ItemName="" followed by
    // ItemName="x", the empty first one counts.
    const char* itemName = nullptr;
    const char* clientItemHandle = nullptr;
    for (pugi::xml_attribute attribute = item.first_attribute(); attribute && !(itemName && clientItemHandle);
         attribute = attribute.next_attribute()) {
        const char* const name = attribute.name();
        if (!itemName && NameIs(name, "ItemName")) {
            itemName = attribute.value();
        } else if (!clientItemHandle && NameIs(name, "ClientItemHandle")) {
            clientItemHandle = attribute.value();
        }
    }
    return {itemName ? itemName : "", clientItemHandle ? clientItemHandle : "", item};
}

// The items keep the order of the request, repeats included. Without any Items elements the list
// is empty, and the options are still filled in.
XmlDaItemRequest ReadItemRequest(pugi::xml_node operation) {
    XmlDaItemRequest request;
    request.options = ReadOptions(ChildAnyCase(operation, "Options"));
    const pugi::xml_node itemList = ChildAnyCase(operation, "ItemList");
    for (pugi::xml_node item = FirstChildNamed(itemList, "Items"); item; item = NextSiblingNamed(item, "Items")) {
        request.items.push_back(ReadItemReference(item));
    }
    return request;
}

std::string_view ValueTypeQualifier(uint16_t typeCode) { return NamesOf(typeCode).qualifier; }
std::string_view XsdTypeName(uint16_t typeCode) { return NamesOf(typeCode).xsd; }

// Compares the whole code, not a range or some of its bits: 192 is good, but 193 is bad, as is 0.
std::string_view QualityText(uint16_t quality) {
    if (quality == 192) return "good";
    if (quality == 64) return "uncertain";
    return "bad";
}

// Leaves the element open, so what is written next lands inside it.
void AddResponse(CXmlTextWriter& body, std::string_view operation) {
    body.Open(std::string(operation) + "Response");
}

void FinishResponse(CXmlTextWriter& response) { response.Attribute("xmlns", kXmlDaNamespace); }

void AddResultHeader(CXmlTextWriter& response, std::string_view operation, std::string_view clientRequestHandle) {
    response.Open(std::string(operation) + "Result");
    // The time is taken once, so RcvTime and ReplyTime are equal in a reply.
    const std::string now = FormatRunLocalTime();
    response.PlainAttribute("RcvTime", now);
    response.PlainAttribute("ReplyTime", now);
    response.Attribute("ClientRequestHandle", clientRequestHandle);
    response.PlainAttribute("RevisedLocaleID", "en-us");
    response.PlainAttribute("ServerState", "running");
    // Closed here, so the items and errors that follow are siblings of the Result element, not its
    // children.
    response.Close();
}

void WriteItemHandle(CXmlTextWriter& element, std::string_view clientItemHandle) {
    element.AttributeIfNotEmpty("ClientItemHandle", clientItemHandle);
}

void WriteItemTypeAndName(CXmlTextWriter& element, const XmlDaOptions& options, std::string_view itemName,
                          uint16_t itemType) {
    element.PlainAttribute("ValueTypeQualifier", ValueTypeQualifier(itemType));
    if (options.returnItemName) element.Attribute("ItemName", itemName);
}

void WriteItemContent(CXmlTextWriter& element, const XmlDaItem& item) {
    WriteTypedValue(element, XsdTypeName(item.itemType), item.valueText);
    element.PlainEmptyElement("Quality", "QualityField", QualityText(item.quality));
}

// The content goes last because it adds child elements, and an XML start tag takes no attributes
// after its first child.
void WriteItemValue(CXmlTextWriter& element, const XmlDaOptions& options, std::string_view clientItemHandle,
                    std::string_view itemName, const XmlDaItem& item) {
    WriteItemHandle(element, clientItemHandle);
    if (options.returnItemTime) element.PlainAttribute("Timestamp", item.timeStamp);
    WriteItemTypeAndName(element, options, itemName, item.itemType);
    WriteItemContent(element, item);
}

void WriteTypedValue(CXmlTextWriter& parent, std::string_view xsdType, std::string_view text) {
    if (xsdType.empty()) {
        parent.TextElement("Value", text);
    } else {
        parent.TextElementWithPlainAttribute("Value", "xsi:type", xsdType, text);
    }
}

// Marks only the item's element. The entry in the reply's error list is a separate call to
// AddUnknownItem or AddUnknownItemOfRefresh.
void WriteUnknownItem(CXmlTextWriter& element, std::string_view clientItemHandle, std::string_view itemName) {
    WriteItemError(element, clientItemHandle, itemName, kUnknownItemName);
}

void WriteItemError(CXmlTextWriter& element, std::string_view clientItemHandle, std::string_view itemName,
                    const char* code) {
    element.AttributeIfNotEmpty("ClientItemHandle", clientItemHandle);
    element.Attribute("ResultID", code);
    // Written whatever returnItemName says, unlike the name of a known item.
    element.Attribute("ItemName", itemName);
}

// The first call for a code decides its text too: if that call had withText false, a later one
// with true changes nothing. The codes are compared as text, not as pointers.
void CXmlDaErrors::Add(const char* code, std::string_view text, bool withText) {
    for (const Entry& entry : m_entries) {
        if (entry.code == code) return;
    }
    m_entries.push_back({code, withText ? std::string(text) : std::string()});
}

void CXmlDaErrors::AddUnknownItem(bool withText) { Add(kUnknownItemName, kUnknownItemText, withText); }

// Shares its code with AddUnknownItem, so if a reply called both, only the first one's text would
// appear.
void CXmlDaErrors::AddUnknownItemOfRefresh(bool withText) {
    Add(kUnknownItemName, kUnknownItemRefreshText, withText);
}

void CXmlDaErrors::AddBadType(bool withText) { Add(kBadType, kBadTypeText, withText); }

void CXmlDaErrors::AddOutOfRange(bool withText) { Add(kOutOfRange, kOutOfRangeText, withText); }

void CXmlDaErrors::AddReadOnly(bool withText) { Add(kReadOnly, kReadOnlyText, withText); }

void CXmlDaErrors::AddOutOfMemory(bool withText) { Add(kOutOfMemory, kOutOfMemoryText, withText); }

// Without entries this writes nothing at all. An entry added without text gets its ID but no Text
// child.
void CXmlDaErrors::Write(CXmlTextWriter& response) const {
    for (const Entry& entry : m_entries) {
        response.Open("Errors");
        response.Attribute("ID", entry.code);
        if (!entry.text.empty()) response.TextElement("Text", entry.text);
        response.Close();
    }
}

}  // namespace velmora::www
