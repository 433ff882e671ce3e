#pragma once
// The item properties that GetProperties and Browse report.
#include <string>
#include <string_view>
#include <vector>

#include "xmlda/xml_da_source.h"
#include "xmlda/xml_text_writer.h"

namespace velmora::www {

// Which properties a request asks for and whether with their values.
struct PropertyRequest {
    bool returnAll = false;
    bool returnValues = false;
    std::vector<std::string> names;  // prefixes removed, in request order
};

// Appends the Properties elements of a known item to the open element.
void WriteItemProperties(CXmlTextWriter& parent, const PropertyRequest& request, const XmlDaItem& item);

}  // namespace velmora::www
