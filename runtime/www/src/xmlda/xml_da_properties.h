#pragma once
// The item properties that GetProperties and Browse report.
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "xmlda/xml_da_source.h"

namespace velmora::www {

// Which properties a request asks for and whether with their values.
struct PropertyRequest {
    bool returnAll = false;
    bool returnValues = false;
    std::vector<std::string> names;  // prefixes removed, in request order
};

// Appends the Properties elements of a known item.
void WriteItemProperties(pugi::xml_node parent, const PropertyRequest& request, const XmlDaItem& item);

}  // namespace velmora::www
