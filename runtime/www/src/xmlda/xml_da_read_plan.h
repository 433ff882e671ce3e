#pragma once
// Read requests as polling clients repeat them: the options and items read
// once, each item's tag found once and its fixed attributes written once. A
// reply from a plan reads only the tags' current states.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xmlda/xml_da_items.h"
#include "xmlda/xml_da_source.h"

namespace velmora::www {

struct XmlDaReadPlanItem {
    XmlDaTag tag = nullptr;  // none: the name finds no tag
    // The item's whole element as written for the tag's state of `version`
    // (fixed for an unknown name). In it, the attributes before the Timestamp
    // end at leadingEnd; those after it lie from trailingBegin to trailingEnd.
    std::string element;
    uint32_t version = 0;
    std::size_t leadingEnd = 0;
    std::size_t trailingBegin = 0;
    std::size_t trailingEnd = 0;
};

struct XmlDaReadPlan {
    uint64_t generation = 0;  // of the source's project when the tags were found
    XmlDaOptions options;
    std::vector<XmlDaReadPlanItem> items;
    bool anyUnknown = false;
    // Replies until every element is written again whatever the versions say,
    // so that a time zone set later shows in the time stamps.
    unsigned repliesLeft = 0;
};

// Finds the request's tags in the source and writes their elements; under the
// SOAP lock.
XmlDaReadPlan MakeReadPlan(const XmlDaItemRequest& request, IXmlDaSource& source);
// Writes again the elements of the tags whose state moved on; under the SOAP lock.
void RefreshReadPlan(XmlDaReadPlan& plan, IXmlDaSource& source);

// The plans of the calling thread's latest requests, by their texts (a
// connection keeps its worker thread, so a polling client finds its own).
// `owner` tells the services of one process apart.
XmlDaReadPlan* FindReadPlan(uint64_t owner, std::string_view text, uint64_t generation);
// Keeps the plan, unless the text is too long to keep; the oldest plans go first.
void KeepReadPlan(uint64_t owner, std::string_view text, XmlDaReadPlan plan);

}  // namespace velmora::www
