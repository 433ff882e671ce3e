#pragma once
// The pieces that XML-DA replies share: the reply header, item value elements,
// type names, quality texts and the error list.
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "xmlda/xml_da_source.h"
#include "xmlda/xml_text_writer.h"

namespace velmora::www {

inline constexpr const char* kUnknownItemName = "E_UNKNOWNITEMNAME";
inline constexpr const char* kInvalidContinuationPoint = "OPC_E_INVALIDCONTINUATIONPOINT";
inline constexpr const char* kInvalidPropertyId = "E_INVALIDPID";
inline constexpr const char* kBadType = "E_BADTYPE";
inline constexpr const char* kOutOfRange = "E_RANGE";
inline constexpr const char* kReadOnly = "E_READONLY";
inline constexpr const char* kOutOfMemory = "E_OUTOFMEMORY";

// The Options element of Read, Write, Subscribe and SubscriptionPolledRefresh.
struct XmlDaOptions {
    bool returnErrorText = false;
    bool returnItemTime = false;
    bool returnItemName = false;
    std::string clientRequestHandle;

    bool operator==(const XmlDaOptions&) const = default;
};
XmlDaOptions ReadOptions(pugi::xml_node options);

// The ItemName and ClientItemHandle of an Items element, each the first of its
// name (a missing one reads as empty), and the element itself when the request
// was read into a document.
struct XmlDaItemReference {
    std::string_view itemName;
    std::string_view clientItemHandle;
    pugi::xml_node element;
};
XmlDaItemReference ReadItemReference(pugi::xml_node item);

// What Read and Write take from their operation element: the Options (found in
// any letter case) and the Items of the ItemList (found in any letter case), in
// order. The texts are views of the request.
struct XmlDaItemRequest {
    XmlDaOptions options;
    std::vector<XmlDaItemReference> items;
};
XmlDaItemRequest ReadItemRequest(pugi::xml_node operation);

// "VT_R4" and friends; "Native" for a code without a name.
std::string_view ValueTypeQualifier(uint16_t typeCode);
// "xsd:float" and friends; empty for a code without a name.
std::string_view XsdTypeName(uint16_t typeCode);
// "good", "uncertain" or "bad".
std::string_view QualityText(uint16_t quality);
// A Float or Double value text that would not read back as the tag's value
// becomes the shortest text that does; exact texts stay as they are.
void MakeValueTextExact(XmlDaItem& item);
// The source's lookup, with the value text that replies give.
bool FindReplyItem(IXmlDaSource& source, std::string_view itemName, XmlDaItem& item);

// Opens the "<Operation>Response" element; its extra attributes are added by
// the caller before calling FinishResponse, which puts xmlns last.
void AddResponse(CXmlTextWriter& body, std::string_view operation);
void FinishResponse(CXmlTextWriter& response);
// The "<Operation>Result" element with the reply header attributes.
void AddResultHeader(CXmlTextWriter& response, std::string_view operation, std::string_view clientRequestHandle);

// A Value element with its text; its xsi:type only when there is a type name.
void WriteTypedValue(CXmlTextWriter& parent, std::string_view xsdType, std::string_view text);
// The pieces of an item value element for a known tag, in this order: the
// client's handle, then the Timestamp when asked for, then the type and name
// attributes, then the Value and Quality children.
void WriteItemHandle(CXmlTextWriter& element, std::string_view clientItemHandle);
void WriteItemTypeAndName(CXmlTextWriter& element, const XmlDaOptions& options, std::string_view itemName,
                          uint16_t itemType);
void WriteItemContent(CXmlTextWriter& element, const XmlDaItem& item);
// Attributes and children of an open item value element for a known tag.
void WriteItemValue(CXmlTextWriter& element, const XmlDaOptions& options, std::string_view clientItemHandle,
                    std::string_view itemName, const XmlDaItem& item);
// The same for a name that finds no tag.
void WriteUnknownItem(CXmlTextWriter& element, std::string_view clientItemHandle, std::string_view itemName);
// An item refused with an error code: its handle, the code and its name, no value.
void WriteItemError(CXmlTextWriter& element, std::string_view clientItemHandle, std::string_view itemName,
                    const char* code);

// Errors of one reply, each code once, in the order first met.
class CXmlDaErrors {
public:
    void Add(const char* code, std::string_view text, bool withText);
    void AddUnknownItem(bool withText);
    // Polled refresh spells the unknown-item text with twelve tabs.
    void AddUnknownItemOfRefresh(bool withText);
    // A Write value text that is no number of the tag's type, or outside its range.
    void AddBadType(bool withText);
    void AddOutOfRange(bool withText);
    // A Write to an item that may only be read.
    void AddReadOnly(bool withText);
    // A Subscribe past the subscription limits.
    void AddOutOfMemory(bool withText);
    void Write(CXmlTextWriter& response) const;

private:
    struct Entry {
        std::string code;
        std::string text;
    };
    std::vector<Entry> m_entries;
};

}  // namespace velmora::www
