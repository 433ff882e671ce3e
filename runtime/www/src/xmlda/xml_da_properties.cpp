#include "xmlda/xml_da_properties.h"

#include <string>

#include "xmlda/soap_request.h"
#include "xmlda/xml_da_items.h"

namespace velmora::www {
namespace {

struct PropertyValue {
    std::string text;
    std::string type;
};

using ValueRule = PropertyValue (*)(const XmlDaItem&);

struct Property {
    const char* name;
    const char* description;
    ValueRule value;
};

const Property kProperties[] = {
    {"dataType", "Item Canonical Data Type",
     [](const XmlDaItem& item) { return PropertyValue{std::string(XsdTypeName(item.itemType)), "xsd:QName"}; }},
    {"value", "Item Value",
     [](const XmlDaItem& item) { return PropertyValue{item.valueText, std::string(XsdTypeName(item.valueType))}; }},
    {"quality", "Item Quality",
     [](const XmlDaItem& item) { return PropertyValue{std::string(QualityText(item.quality)), "OPCQuality"}; }},
    {"timestamp", "Item Timestamp",
     [](const XmlDaItem& item) { return PropertyValue{item.timeStamp, "xsd:dateTime"}; }},
    {"accessRights", "Item Access Rights",
     [](const XmlDaItem& item) {
         return PropertyValue{item.writable ? "readWritable" : "readable", "xsd:string"};
     }},
    {"scanRate", "Server Scan Rate",
     [](const XmlDaItem& item) { return PropertyValue{std::to_string(item.scanRate), "xsd:float"}; }},
    {"description", "Item Description",
     [](const XmlDaItem& item) { return PropertyValue{item.description, "xsd:string"}; }},
};

const Property* FindProperty(std::string_view name) {
    for (const Property& property : kProperties) {
        if (EqualsIgnoreCase(property.name, name)) return &property;
    }
    return nullptr;
}

void WriteProperty(CXmlTextWriter& parent, const Property& property, bool withValue, const XmlDaItem& item) {
    parent.Open("Properties");
    parent.Attribute("Name", property.name);
    parent.Attribute("Description", property.description);
    const PropertyValue value = withValue ? property.value(item) : PropertyValue{};
    parent.Open("Value");
    parent.Attribute("xsi:type", value.type);
    parent.Text(value.text);
    parent.Close();
    parent.Close();
}

void WriteInvalidProperty(CXmlTextWriter& parent, std::string_view name) {
    parent.Open("Properties");
    parent.Attribute("Name", name);
    parent.Attribute("Description", "");
    parent.Attribute("ResultID", kInvalidPropertyId);
    parent.Open("Value");
    parent.Attribute("xsi:type", "");
    parent.Close();
    parent.Close();
}

}  // namespace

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
