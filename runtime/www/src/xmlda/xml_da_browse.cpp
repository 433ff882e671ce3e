// GetProperties and Browse.
#include <algorithm>

#include "xmlda/name_pattern.h"
#include "xmlda/soap_writer.h"
#include "xmlda/xml_da_items.h"
#include "xmlda/xml_da_properties.h"
#include "xmlda/xml_da_service.h"

namespace velmora::www {
namespace {

constexpr const char* kInvalidContinuationText = "The continuation point is not valid.";

// Both operations read their property choice here. The names keep document order and repeats, so a
// name asked for twice is answered twice.
PropertyRequest ReadPropertyRequest(pugi::xml_node operation, bool namesAnyCase) {
    PropertyRequest request;
    request.returnAll = BoolAttribute(operation, "ReturnAllProperties");
    request.returnValues = BoolAttribute(operation, "ReturnPropertyValues");
    for (pugi::xml_node child = operation.first_child(); child; child = child.next_sibling()) {
        // GetProperties passes true and so also takes "propertynames"; Browse passes false and
        // skips any spelling but the exact one.
        const bool isName = namesAnyCase ? EqualsIgnoreCase(child.name(), "PropertyNames")
                                         : std::string_view(child.name()) == "PropertyNames";
        if (child.type() == pugi::node_element && isName) {
            // The names are later compared whole with names such as "dataType", so a prefix left
            // on would make them miss.
            request.names.emplace_back(WithoutPrefix(child.child_value()));
        }
    }
    return request;
}

// Any filter other than "branch" or "item", an empty one included, lists both kinds, items first.
// Browse pages by position in this list, so a changed order between calls would repeat or skip
// elements.
std::vector<XmlDaBrowseElement> ListByFilter(IXmlDaSource& source, std::string_view path, std::string_view filter) {
    if (EqualsIgnoreCase(filter, "branch")) return source.ListBranches(path);
    if (EqualsIgnoreCase(filter, "item")) return source.ListItems(path);
    std::vector<XmlDaBrowseElement> all = source.ListItems(path);
    std::vector<XmlDaBrowseElement> branches = source.ListBranches(path);
    all.insert(all.end(), std::make_move_iterator(branches.begin()), std::make_move_iterator(branches.end()));
    return all;
}

}  // namespace

// Answers each ItemIDs element with one PropertyLists element, in request order. Errors are
// gathered during the loop and written after the last list.
std::string CXmlDaService::GetProperties(const CSoapRequest& request) {
    std::shared_lock lock(m_soapLock);
    const pugi::xml_node operation = request.Operation("GetProperties");
    const bool returnErrorText = BoolAttribute(operation, "ReturnErrorText");
    const PropertyRequest properties = ReadPropertyRequest(operation, true);

    CSoapTextReply reply(m_maxReplyBytes);
    CXmlTextWriter& response = reply.Body();
    AddResponse(response, "GetProperties");
    FinishResponse(response);
    AddResultHeader(response, "GetProperties", TextAttribute(operation, "ClientRequestHandle"));
    CXmlDaErrors errors;
    // One item serves the whole loop; its content is used only after a lookup that returned true.
    XmlDaItem item;
    for (pugi::xml_node child = operation.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !EqualsIgnoreCase(child.name(), "ItemIDs")) continue;
        const std::string name = TextAttribute(child, "ItemName");
        response.Open("PropertyLists");
        response.Attribute("ItemPath", "");
        response.Attribute("ItemName", name);
        if (FindReplyItem(m_source, name, item)) {
            WriteItemProperties(response, properties, item);
        } else {
            response.Attribute("ResultID", kUnknownItemName);
            // Each unknown item gets its own ResultID above, but the error list keeps a code once:
            // three unknown names give three ResultIDs and one Errors element.
            errors.AddUnknownItem(returnErrorText);
        }
        response.Close();
    }
    errors.Write(response);
    return reply.Text();
}

// Builds the full list anew on each call, then cuts it down by continuation point, name filter and
// maximum, in that order. Nothing is kept between pages: the continuation point is simply the item
// name of the next page's first element.
std::string CXmlDaService::Browse(const CSoapRequest& request) {
    std::shared_lock lock(m_soapLock);
    const pugi::xml_node operation = request.Operation("Browse");
    const bool returnErrorText = BoolAttribute(operation, "ReturnErrorText");
    const std::string continuation = TextAttribute(operation, "ContinuationPoint");
    const std::string nameFilter = TextAttribute(operation, "ElementNameFilter");
    const int maxElements = IntAttribute(operation, "MaxElementsReturned");
    const PropertyRequest properties = ReadPropertyRequest(operation, false);
    CXmlDaErrors errors;

    std::vector<XmlDaBrowseElement> elements =
        ListByFilter(m_source, TextAttribute(operation, "ItemName"), TextAttribute(operation, "BrowseFilter"));
    // The search runs on the unfiltered list, before the name filter. A continuation point taken
    // from a filtered page is still found there, as filtering only removes elements.
    if (!continuation.empty()) {
        const auto start = std::find_if(elements.begin(), elements.end(),
                                        [&](const XmlDaBrowseElement& e) { return e.itemName == continuation; });
        if (start == elements.end()) errors.Add(kInvalidContinuationPoint, kInvalidContinuationText, returnErrorText);
        // When the name was not found, start is the end of the list, so this empties it and the
        // reply carries the error without elements.
        elements.erase(elements.begin(), start);
    }
    if (!nameFilter.empty()) {
        std::erase_if(elements, [&](const XmlDaBrowseElement& e) { return !MatchNamePattern(e.name, nameFilter, false); });
    }
    std::string nextContinuation;
    // Zero or a negative maximum means no limit; testing the sign first keeps a negative number
    // from turning huge in the cast. With elements A to E and a maximum of 2, this page holds A
    // and B and the continuation point is C; the page from E on gets none.
    if (maxElements > 0 && static_cast<std::size_t>(maxElements) < elements.size()) {
        // Read before the resize, which drops this element.
        nextContinuation = elements[maxElements].itemName;
        elements.resize(maxElements);
    }

    CSoapTextReply reply(m_maxReplyBytes);
    CXmlTextWriter& response = reply.Body();
    AddResponse(response, "Browse");
    // This attribute belongs to the response's start tag, so the list has to be cut to its page
    // before any writing begins.
    response.AttributeIfNotEmpty("ContinuationPoint", nextContinuation);
    FinishResponse(response);
    AddResultHeader(response, "Browse", TextAttribute(operation, "ClientRequestHandle"));
    XmlDaItem item;
    for (const XmlDaBrowseElement& element : elements) {
        response.Open("Elements");
        response.Attribute("Name", element.name);
        response.Attribute("ItemPath", "");
        response.Attribute("ItemName", element.itemName);
        response.Attribute("IsItem", element.isItem ? "true" : "false");
        response.Attribute("HasChildren", element.isItem ? "false" : "true");
        if (element.isItem) {
            // A listed item may fail this lookup; its Elements entry then stays, without
            // properties, and only the error list tells of it.
            if (FindReplyItem(m_source, element.itemName, item)) {
                WriteItemProperties(response, properties, item);
            } else {
                errors.AddUnknownItem(returnErrorText);
            }
        }
        response.Close();
    }
    errors.Write(response);
    return reply.Text();
}

}  // namespace velmora::www
