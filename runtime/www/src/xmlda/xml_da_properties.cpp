/*
 * Writes the properties of one item as Properties elements inside an element that the caller has
 * opened. A fixed table pairs each property name with its description and a function that writes
 * its Value element from the item. WriteItemProperties either walks the whole table or looks up
 * the requested names one by one, and a name that isn't in the table gets an element with an error
 * code instead.
 */
#include "xmlda/xml_da_properties.h"

#include <string>

#include "xmlda/soap_request.h"
#include "xmlda/xml_da_items.h"

namespace velmora::www {
namespace {

// Writes the property's Value element for a tag.
using ValueWriter = void (*)(CXmlTextWriter&, const XmlDaItem&);

// One row of the table; the writer must produce a complete Value element, since WriteProperty adds
// nothing around it but the Properties element.
struct Property {
    const char* name;
    const char* description;
    ValueWriter value;
};

// The canonical type as a QName; a type without a name gives an untyped empty value.
void WriteDataType(CXmlTextWriter& parent, const XmlDaItem& item) {
    const std::string_view type = XsdTypeName(item.itemType);
    // The type name is the text here, not the type: a VT_R4 item gives the text "xsd:float" with
    // xsi:type "xsd:QName".
    WriteTypedValue(parent, type.empty() ? "" : "xsd:QName", type);
}

// An OPCQuality is an element whose quality is an attribute.
void WriteQuality(CXmlTextWriter& parent, const XmlDaItem& item) {
    // Written by hand because WriteTypedValue would put the quality in the element's text.
    parent.Open("Value");
    parent.PlainAttribute("xsi:type", "OPCQuality");
    parent.PlainAttribute("QualityField", QualityText(item.quality));
    parent.Close();
}

// The row order is the order of the reply when all properties are requested.
const Property kProperties[] = {
    {"dataType", "Item Canonical Data Type", WriteDataType},
    // The value text is that of a Read, so it has a Read's type.
    {"value", "Item Value",
     [](CXmlTextWriter& parent, const XmlDaItem& item) {
         WriteTypedValue(parent, XsdTypeName(item.itemType), item.valueText);
     }},
    {"quality", "Item Quality", WriteQuality},
    {"timestamp", "Item Timestamp",
     [](CXmlTextWriter& parent, const XmlDaItem& item) { WriteTypedValue(parent, "xsd:dateTime", item.timeStamp); }},
    {"accessRights", "Item Access Rights",
     [](CXmlTextWriter& parent, const XmlDaItem& item) {
         WriteTypedValue(parent, "xsd:string", item.writable ? "readWritable" : "readable");
     }},
    {"scanRate", "Server Scan Rate",
     [](CXmlTextWriter& parent, const XmlDaItem& item) {
         WriteTypedValue(parent, "xsd:float", std::to_string(item.scanRate));
     }},
    {"description", "Item Description",
     [](CXmlTextWriter& parent, const XmlDaItem& item) { WriteTypedValue(parent, "xsd:string", item.description); }},
};

// Letter case is ignored, and the reply uses the table's spelling: a request for "DATATYPE" is
// answered as "dataType". The pointer stays valid, as the table is static; null means no such
// property.
const Property* FindProperty(std::string_view name) {
    for (const Property& property : kProperties) {
        if (EqualsIgnoreCase(property.name, name)) return &property;
    }
    return nullptr;
}

// Without values the Value element is empty and has no type.
void WriteProperty(CXmlTextWriter& parent, const Property& property, bool withValue, const XmlDaItem& item) {
    parent.Open("Properties");
    parent.Attribute("Name", property.name);
    parent.Attribute("Description", property.description);
    if (withValue) {
        property.value(parent, item);
    } else {
        parent.TextElement("Value", "");
    }
    parent.Close();
}

// Echoes the name as requested, so the client can tell which one failed. The error shows only
// here, as a ResultID; no entry goes to the reply's error list.
void WriteInvalidProperty(CXmlTextWriter& parent, std::string_view name) {
    parent.Open("Properties");
    parent.Attribute("Name", name);
    parent.Attribute("Description", "");
    parent.Attribute("ResultID", kInvalidPropertyId);
    parent.TextElement("Value", "");
    parent.Close();
}

}  // namespace

// With returnAll the requested names are ignored, so even an unknown one gives no error. Without
// it the reply follows the order of the names, and an empty list writes nothing.
void WriteItemProperties(CXmlTextWriter& parent, const PropertyRequest& request, const XmlDaItem& item) {
    if (request.returnAll) {
        for (const Property& property : kProperties) WriteProperty(parent, property, request.returnValues, item);
        return;
    }
    for (const std::string& name : request.names) {
        if (const Property* property = FindProperty(name)) {
            WriteProperty(parent, *property, request.returnValues, item);
        } else {
            WriteInvalidProperty(parent, name);
        }
    }
}

}  // namespace velmora::www
