#pragma once
// The XML-DA Read and Write messages as the tool writes and reads them.
#include <string>
#include <string_view>
#include <vector>

#include "calls/soap_items.h"

namespace velmora::client {

struct CReadRequest {
    CSoapRequestOptions options;
    CReadRequestItemList itemList;

    std::string Build() const;
};

struct CWriteRequest {
    CSoapRequestOptions options;
    std::vector<CItemValue> items;
    std::string itemPath;

    std::string Build() const;
};

// The reply of Read (ReadResponse > ReadResult) or Write (WriteResponse > WriteResult).
struct CItemsResponse {
    CSoapReplyBase header;
    std::string reserved;
    std::vector<CItemValue> items;
};
using CReadResponse = CItemsResponse;
using CWriteResponse = CItemsResponse;

// Fills the response from the reply text; a reply of another shape leaves it at its defaults.
void ReadReadResponse(std::string_view reply, CReadResponse& response);
void ReadWriteResponse(std::string_view reply, CWriteResponse& response);

// The tool's Read of tag values: item names and times returned, one item per
// name with its position as the client handle.
CReadRequest TagValuesRequest(const std::vector<std::string>& names);
// The tool's Write of one value: names returned, good quality, no value type.
CWriteRequest TagWriteRequest(const std::string& name, const std::string& value);

}  // namespace velmora::client
