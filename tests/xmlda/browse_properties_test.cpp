// Browse and GetProperties over the runtime's project tree.
#include <vector>

#include "xml_da_runtime.h"

namespace velmora::testing {
namespace {

// One Browse reply in plain form. names and itemNames run in parallel, so the same index means the
// same element. continuation is empty when the reply carries no continuation point, which is how a
// caller knows that the listing is complete.
struct BrowseResult {
    std::vector<std::string> names;
    std::vector<std::string> itemNames;
    std::string continuation;
    std::vector<std::string> errors;
};

class BrowsePropertiesTest : public XmlDaRunTimeTest {
protected:
    // The attributes go into the request as they are, so callers must write them quoted and
    // escaped. pugixml returns empty nodes and texts for what is missing, so a reply without a
    // BrowseResponse gives an empty result instead of a crash.
    BrowseResult Browse(const std::string& attributes, const std::string& children = {}) const {
        const HttpReply reply = Soap("Browse", "<Browse " + attributes + ">" + children + "</Browse>");
        EXPECT_EQ(reply.status, 200) << reply.raw;
        const auto document = Xml(reply);
        const pugi::xml_node response = document->select_node("//BrowseResponse").node();
        BrowseResult result;
        result.continuation = response.attribute("ContinuationPoint").value();
        for (pugi::xml_node element : response.children("Elements")) {
            result.names.push_back(element.attribute("Name").value());
            result.itemNames.push_back(element.attribute("ItemName").value());
            // An element is either an item or a branch, so the two flags must differ. The check
            // also fails when both are missing, and it runs for every listing that the tests
            // request.
            EXPECT_STRNE(element.attribute("IsItem").value(), element.attribute("HasChildren").value());
        }
        for (pugi::xml_node error : response.children("Errors")) result.errors.push_back(error.attribute("ID").value());
        return result;
    }
};

using Names = std::vector<std::string>;

TEST_F(BrowsePropertiesTest, RootAndNodesListTheProjectTree) {
    // The order matters, as the lists are compared whole. At the root an element's name equals its
    // item name, so this one list serves for both; deeper down the item name carries the full
    // path.
    const Names rootItems = {kStatusTag, "Counter", "Setpoint", kOilLevel, kPrefixedName, "Temperature"};
    EXPECT_EQ(Browse("BrowseFilter=\"branch\"").names, Names{"Loopback"});
    EXPECT_EQ(Browse("BrowseFilter=\"item\"").itemNames, rootItems);
    Names all = rootItems;
    all.push_back("Loopback");
    EXPECT_EQ(Browse("BrowseFilter=\"all\"").names, all);
    EXPECT_EQ(Browse("ItemName=\"No.Such.Node\" BrowseFilter=\"ALL\"").names, all) << "an unknown node is the root";

    // One-part paths find a driver in any letter case; item names are dotted paths.
    EXPECT_EQ(Browse("ItemName=\"loopback\"").itemNames, Names{"Loopback.Channel_1"});
    // The channel holds just the device, which is a branch, so asking for items alone gives an
    // empty list while the unfiltered request on the next line finds it.
    EXPECT_EQ(Browse("ItemName=\"Loopback.Channel_1\" BrowseFilter=\"item\"").names, Names{});
    EXPECT_EQ(Browse("ItemName=\"Loopback.Channel_1\"").itemNames, Names{kDevice});
    EXPECT_EQ(Browse(std::string("ItemName=\"") + kDevice + "\"").names,
              (Names{"Echo", "Scaled", "Bit", "Tank1", "Tank2", "Flow", "Pumps"}));
    EXPECT_EQ(Browse(std::string("ItemName=\"") + kDevice + ".Pumps\"").itemNames,
              Names{std::string(kDevice) + ".Pumps.Speed"});
}

TEST_F(BrowsePropertiesTest, PagingFollowsContinuationPointsWithPatterns) {
    const std::string device = std::string("ItemName=\"") + kDevice + "\" BrowseFilter=\"item\" ";
    struct Case {
        const char* filter;
        Names pages;
    };
    const Case cases[] = {
        {"", {"Echo", "Scaled", "Bit", "Tank1", "Tank2", "Flow"}},
        {"tank*", {"Tank1", "Tank2"}},
        {"T???#", {"Tank1", "Tank2"}},
        {"[!A-E]*", {"Scaled", "Tank1", "Tank2", "Flow"}},
        {"*L*", {"Scaled", "Flow"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        Names seen;
        std::string continuation;
        // The first request sends an empty continuation point and so starts at the beginning. With
        // no filter the six items arrive as Echo and Scaled, Bit and Tank1, Tank2 and Flow. The
        // limit of ten pages ends the test if the continuation points never run out.
        for (int page = 0; page < 10; ++page) {
            const BrowseResult result = Browse(device + "MaxElementsReturned=\"2\" ElementNameFilter=\"" + c.filter +
                                               "\" ContinuationPoint=\"" + continuation + "\"");
            EXPECT_LE(result.names.size(), 2u);
            EXPECT_TRUE(result.errors.empty());
            seen.insert(seen.end(), result.names.begin(), result.names.end());
            continuation = result.continuation;
            if (continuation.empty()) break;
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the point begins with the device's path.
            EXPECT_EQ(continuation.rfind(std::string(kDevice) + ".", 0), 0u) << "a continuation point is an item name";
        }
        EXPECT_EQ(seen, c.pages);
    }
    const BrowseResult stale = Browse(device + "ContinuationPoint=\"Gone\" ReturnErrorText=\"true\"");
    EXPECT_TRUE(stale.names.empty());
    EXPECT_EQ(stale.errors, Names{"OPC_E_INVALIDCONTINUATIONPOINT"});
}

TEST_F(BrowsePropertiesTest, PropertiesDescribeDeviceAndMemoryTags) {
    ASSERT_TRUE(PrimeLoop(9)) << m_runtime.Output();
    // The value is read before the properties are requested, so the reply can be compared with
    // what a Read returned for the same tag.
    const std::string echo = ReadValue(kEcho);
    const HttpReply reply =
        Soap("GetProperties", "<GetProperties ClientRequestHandle=\"p\" ReturnAllProperties=\"true\" "
                              "ReturnPropertyValues=\"true\" ReturnErrorText=\"true\"><ItemIDs ItemName=\"" +
                                  std::string(kEcho) + "\"/><ItemIDs ItemName=\"Temperature\"/><ItemIDs "
                                  "ItemName=\"Missing\"/><ItemIDs ItemName=\"" + kDevice + ".Scaled\"/></GetProperties>");
    ASSERT_EQ(reply.status, 200) << reply.raw;
    const auto document = Xml(reply);
    const pugi::xpath_node_set lists = document->select_nodes("//GetPropertiesResponse/PropertyLists");
    // The unknown item gets a list too, so the lists stay in the order of the request: Echo,
    // Temperature, Missing, Scaled.
    ASSERT_EQ(lists.size(), 4u);
    // A property without a Value adds an empty text instead of being skipped, which keeps each
    // position tied to its property.
    auto values = [](pugi::xml_node list) {
        Names texts;
        for (pugi::xml_node property : list.children("Properties")) texts.push_back(property.child_value("Value"));
        return texts;
    };
    const Names echoValues = values(lists[0].node());
    ASSERT_EQ(echoValues.size(), 7u);
    EXPECT_EQ(echoValues[0], "xsd:unsignedShort");
    EXPECT_EQ(echoValues[1], echo);
    EXPECT_EQ(echoValues[2], "") << "the quality is an attribute";
    // XPath counts from 1, so Properties[3] is the entry at index 2 of echoValues.
    EXPECT_STREQ(lists[0].node().select_node("Properties[3]/Value").node().attribute("QualityField").value(), "good");
    // The length fits a form such as YYYY-MM-DDThh:mm:ss, with no fraction or zone. The time
    // itself changes with each run and cannot be compared.
    EXPECT_EQ(echoValues[3].size(), 19u) << "a time stamp";
    EXPECT_EQ(echoValues[4], "readWritable");
    EXPECT_EQ(echoValues[5], "40") << "the device's read delay";
    EXPECT_EQ(echoValues[6], "Echo of the loop");
    const Names temperature = values(lists[1].node());
    ASSERT_EQ(temperature.size(), 7u);
    EXPECT_EQ(temperature[0], "xsd:float");
    EXPECT_EQ(temperature[1], ReadValue("Temperature"));
    EXPECT_EQ(temperature[5], "25") << "memory tags report the variables device's read delay";
    EXPECT_EQ(temperature[6], "memory Temperature");
    EXPECT_STREQ(lists[2].node().attribute("ResultID").value(), "E_UNKNOWNITEMNAME");
    EXPECT_FALSE(lists[2].node().child("Properties"));
    // A scaled Word reports Float as its canonical type, and its value text, a Float's, as a Float.
    EXPECT_STREQ(lists[3].node().select_node("Properties[1]/Value").node().child_value(), "xsd:float");
    EXPECT_STREQ(lists[3].node().select_node("Properties[2]/Value").node().attribute("xsi:type").value(),
                 "xsd:float");
    // Of the four items only Missing failed, so its error code is explained once.
    EXPECT_EQ(document->select_nodes("//GetPropertiesResponse/Errors").size(), 1u);

    // Named properties: a prefix is dropped, an unknown name is refused.
    const HttpReply named = Soap("GetProperties", "<GetProperties><ItemIDs ItemName=\"Counter\"/><PropertyNames>"
                                                  "ns:value</PropertyNames><PropertyNames>foo</PropertyNames>"
                                                  "</GetProperties>");
    const auto namedDocument = Xml(named);
    const pugi::xpath_node_set properties = namedDocument->select_nodes("//PropertyLists/Properties");
    // Naming properties limits the reply to these two. The unknown one keeps its place with an
    // error code of its own and does not make the whole request fail.
    ASSERT_EQ(properties.size(), 2u);
    EXPECT_STREQ(properties[0].node().attribute("Name").value(), "value");
    EXPECT_STREQ(properties[0].node().child_value("Value"), "") << "values only when asked for";
    EXPECT_STREQ(properties[1].node().attribute("Name").value(), "foo");
    EXPECT_STREQ(properties[1].node().attribute("ResultID").value(), "E_INVALIDPID");
}

}  // namespace
}  // namespace velmora::testing
