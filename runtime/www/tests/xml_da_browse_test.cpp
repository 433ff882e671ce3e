// Browse and GetProperties over HTTP against the fake tag set.
#include <vector>

#include "www_fixture.h"

namespace velmora::www::test {
namespace {

// Adds a small tree to the standard tags: two branches and two items at the root, and six items
// under Modbus.Ch1.Dev1. The order in which they are set is the order the tests expect back.
class BrowseTest : public WwwServerTest {
protected:
    void SetUp() override {
        WwwServerTest::SetUp();
        m_source.SetBranches("", {{"Modbus", "Modbus", false}, {"Serial", "Serial", false}});
        m_source.SetItems("", {{"Level", "Level", true}, {"Ölstand°", "Ölstand°", true}});
        // With no branches here, even an unfiltered browse of the device returns items only.
        m_source.SetBranches("Modbus.Ch1.Dev1", {});
        std::vector<XmlDaBrowseElement> tags;
        // The names differ in case and in their second character, which lets the pattern tests
        // tell a digit from a letter and show that case is ignored.
        for (const char* name : {"Temp1", "TEMPERATURE", "T5", "TA", "Dx"}) {
            tags.push_back({name, std::string("Modbus.Ch1.Dev1.") + name, true});
            m_source.SetTag(std::string("Modbus.Ch1.Dev1.") + name, MakeFloatTag(1.25));
        }
        // Listed for browsing but never set as a tag, so a request for its properties has to fail
        // for this one element.
        tags.push_back({"Lost", "Modbus.Ch1.Dev1.Lost", true});
        m_source.SetItems("Modbus.Ch1.Dev1", tags);
    }

    // Names of the returned elements and the reply's continuation point.
    std::pair<std::vector<std::string>, std::string> Names(const std::string& attributes,
                                                            const std::string& children = {}) {
        // Both arguments are pasted into the XML as they are, so callers supply the quotes and any
        // escaping themselves.
        const auto document = Xml(Soap("Browse", "<Browse " + attributes + ">" + children + "</Browse>"));
        std::vector<std::string> names;
        for (const pugi::xpath_node& element : document->select_nodes("//BrowseResponse/Elements")) {
            names.push_back(element.node().attribute("Name").value());
        }
        // A missing attribute also reads as an empty string, so an empty point means that no
        // further page is announced, whether or not the attribute was written.
        return {names, document->select_node("//BrowseResponse").node().attribute("ContinuationPoint").value()};
    }

    using Names_t = std::vector<std::string>;
};

// Filter words match in any case, and an unknown word such as "other" acts like "all". Items come
// before branches when both are returned. The last call also shows that an item name that is not
// in the tree is answered with the root's elements.
TEST_F(BrowseTest, FiltersPickBranchesItemsOrBoth) {
    EXPECT_EQ(Names("BrowseFilter=\"branch\"").first, (Names_t{"Modbus", "Serial"}));
    EXPECT_EQ(Names("BrowseFilter=\"ITEM\"").first, (Names_t{"Level", "Ölstand°"}));
    EXPECT_EQ(Names("BrowseFilter=\"all\"").first, (Names_t{"Level", "Ölstand°", "Modbus", "Serial"}));
    EXPECT_EQ(Names("BrowseFilter=\"other\" ItemName=\"No.Such\"").first,
              (Names_t{"Level", "Ölstand°", "Modbus", "Serial"}));
}

TEST_F(BrowseTest, ElementsTellItemsFromBranches) {
    const auto document = Xml(Soap("Browse", "<Browse/>"));
    const pugi::xpath_node_set elements = document->select_nodes("//Elements");
    // Stops the test here on a wrong count, as the indexes below rely on four elements: 0 is the
    // item Level, 2 is the branch Modbus.
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_STREQ(elements[0].node().attribute("IsItem").value(), "true");
    EXPECT_STREQ(elements[0].node().attribute("HasChildren").value(), "false");
    EXPECT_STREQ(elements[0].node().attribute("ItemPath").value(), "");
    EXPECT_STREQ(elements[2].node().attribute("IsItem").value(), "false");
    EXPECT_STREQ(elements[2].node().attribute("HasChildren").value(), "true");
}

// Six items at two a page take three requests. The continuation point is the full item name of the
// first element not yet returned: after Temp1 and TEMPERATURE it is Modbus.Ch1.Dev1.T5, and the
// next page starts with T5 itself. The last page, Dx and Lost, leaves the point empty.
TEST_F(BrowseTest, PagingWithContinuationPoints) {
    const std::string base = "ItemName=\"Modbus.Ch1.Dev1\" BrowseFilter=\"item\" MaxElementsReturned=\"2\"";
    const auto [first, point] = Names(base);
    EXPECT_EQ(first, (Names_t{"Temp1", "TEMPERATURE"}));
    EXPECT_EQ(point, "Modbus.Ch1.Dev1.T5");
    const auto [second, point2] = Names(base + " ContinuationPoint=\"" + point + "\"");
    EXPECT_EQ(second, (Names_t{"T5", "TA"}));
    const auto [third, point3] = Names(base + " ContinuationPoint=\"" + point2 + "\"");
    EXPECT_EQ(third, (Names_t{"Dx", "Lost"}));
    EXPECT_EQ(point3, "");

    // A point that names no element gives an error and no elements, rather than starting again
    // from the first page.
    const auto document = Xml(Soap("Browse", "<Browse " + base + " ContinuationPoint=\"bogus\" ReturnErrorText=\"true\"/>"));
    EXPECT_EQ(document->select_nodes("//Elements").size(), 0u);
    EXPECT_STREQ(document->select_node("//Errors").node().attribute("ID").value(), "OPC_E_INVALIDCONTINUATIONPOINT");
    EXPECT_STREQ(document->select_node("//Errors/Text").node().child_value(), "The continuation point is not valid.");
}

TEST_F(BrowseTest, NamePatternsFilterBeforePaging) {
    const std::string path = "ItemName=\"Modbus.Ch1.Dev1\" ";
    // The pattern is in lower case, yet it finds both Temp1 and TEMPERATURE.
    EXPECT_EQ(Names(path + "ElementNameFilter=\"temp*\"").first, (Names_t{"Temp1", "TEMPERATURE"}));
    // The # stands for exactly one digit: T5 fits, TA does not, and Temp1 is too long.
    EXPECT_EQ(Names(path + "ElementNameFilter=\"T#\"").first, (Names_t{"T5"}));
    // The ! negates the set, so names starting with A, B or C would drop out; none of the six
    // does.
    EXPECT_EQ(Names(path + "ElementNameFilter=\"[!A-C]*\"").first,
              (Names_t{"Temp1", "TEMPERATURE", "T5", "TA", "Dx", "Lost"}));
    // Four names match t*. With one element a page, the point names the next match, TEMPERATURE.
    const auto [page, point] = Names(path + "ElementNameFilter=\"t*\" MaxElementsReturned=\"1\"");
    EXPECT_EQ(page, (Names_t{"Temp1"}));
    EXPECT_EQ(point, "Modbus.Ch1.Dev1.TEMPERATURE");
}

TEST_F(BrowseTest, ItemsCarryTheRequestedProperties) {
    // The pattern keeps the four T names and Lost but leaves out Dx. One property is asked for
    // with a namespace prefix, which the reply's Name no longer has.
    const auto document = Xml(Soap("Browse",
                                   "<Browse ItemName=\"Modbus.Ch1.Dev1\" ElementNameFilter=\"[TL]*\" "
                                   "ReturnPropertyValues=\"true\" ReturnErrorText=\"false\">"
                                   "<PropertyNames>ns:value</PropertyNames><PropertyNames>quality</PropertyNames>"
                                   "</Browse>"));
    const pugi::xml_node temp = document->select_node("//Elements[@Name='Temp1']").node();
    // One entry per requested name, in the order of the request.
    const pugi::xpath_node_set properties = temp.select_nodes("Properties");
    ASSERT_EQ(properties.size(), 2u);
    EXPECT_STREQ(properties[0].node().attribute("Name").value(), "value");
    EXPECT_STREQ(properties[0].node().child_value("Value"), "1.25");
    EXPECT_STREQ(properties[1].node().child("Value").attribute("QualityField").value(), "good");
    // "Lost" is listed but finds no tag: no properties, one error without text.
    EXPECT_FALSE(document->select_node("//Elements[@Name='Lost']/Properties"));
    EXPECT_STREQ(document->select_node("//Errors").node().attribute("ID").value(), "E_UNKNOWNITEMNAME");
    EXPECT_FALSE(document->select_node("//Errors/Text"));
}

TEST_F(WwwServerTest, GetPropertiesAllOrByName) {
    // A Word register scaled to engineering units: its text is that of a Float.
    XmlDaItem scaled = MakeWordTag(12);
    scaled.itemType = 6;
    // The reply must carry this text unchanged, trailing zeros included, and not the 12 the tag
    // was made with.
    scaled.valueText = "1.200000";
    scaled.writable = false;
    // The angle brackets must be escaped in the reply, or it would not parse back to the same
    // text.
    scaled.description = "Tank <A>";
    m_source.SetTag("Scaled", scaled);
    // The second element is written "itemids" and must still be taken as an item, so element names
    // are matched without regard to case.
    const auto document = Xml(Soap("GetProperties",
                                   "<GetProperties ClientRequestHandle=\"p\" ReturnAllProperties=\"true\" "
                                   "ReturnPropertyValues=\"true\" ReturnErrorText=\"true\">"
                                   "<ItemIDs ItemName=\"Scaled\"/><itemids ItemName=\"Nope\"/></GetProperties>"));
    const pugi::xpath_node_set lists = document->select_nodes("//GetPropertiesResponse/PropertyLists");
    ASSERT_EQ(lists.size(), 2u);
    struct Expected {
        const char* name;
        const char* description;
        const char* value;
        const char* type;
    };
    // The order counts, since the loop compares entry by entry. The access rights follow from
    // writable being false; the time stamp and scan rate are what the fake tag brings along, as
    // this test sets neither.
    const Expected expected[] = {
        {"dataType", "Item Canonical Data Type", "xsd:float", "xsd:QName"},
        {"value", "Item Value", "1.200000", "xsd:float"},
        {"quality", "Item Quality", "", "OPCQuality"},
        {"timestamp", "Item Timestamp", "2024-05-06T07:08:09", "xsd:dateTime"},
        {"accessRights", "Item Access Rights", "readable", "xsd:string"},
        {"scanRate", "Server Scan Rate", "25", "xsd:float"},
        {"description", "Item Description", "Tank <A>", "xsd:string"},
    };
    const pugi::xpath_node_set properties = lists[0].node().select_nodes("Properties");
    ASSERT_EQ(properties.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const pugi::xml_node property = properties[i].node();
        EXPECT_STREQ(property.attribute("Name").value(), expected[i].name);
        EXPECT_STREQ(property.attribute("Description").value(), expected[i].description);
        EXPECT_STREQ(property.child_value("Value"), expected[i].value);
        EXPECT_STREQ(property.child("Value").attribute("xsi:type").value(), expected[i].type);
    }
    // An OPCQuality carries the quality as an attribute.
    EXPECT_STREQ(properties[2].node().child("Value").attribute("QualityField").value(), "good");
    // An unknown item keeps its place with a list of its own that holds the error and the name
    // asked for, but no properties.
    EXPECT_STREQ(lists[1].node().attribute("ResultID").value(), "E_UNKNOWNITEMNAME");
    EXPECT_STREQ(lists[1].node().attribute("ItemName").value(), "Nope");
    EXPECT_FALSE(lists[1].node().child("Properties"));
    EXPECT_TRUE(document->select_node("//Errors/Text"));
}

TEST_F(WwwServerTest, GetPropertiesUnknownNamesAndNoValues) {
    // Without ReturnPropertyValues the known property is named but comes without value or type.
    // The unknown name "foo" still gets an entry, marked E_INVALIDPID, so entries line up with the
    // names requested.
    const auto document = Xml(Soap("GetProperties",
                                   "<GetProperties><ItemIDs ItemName=\"Level\"/>"
                                   "<PropertyNames>ns:value</PropertyNames><PropertyNames>foo</PropertyNames>"
                                   "</GetProperties>"));
    const pugi::xpath_node_set properties = document->select_nodes("//PropertyLists/Properties");
    ASSERT_EQ(properties.size(), 2u);
    EXPECT_STREQ(properties[0].node().attribute("Name").value(), "value");
    EXPECT_STREQ(properties[0].node().child_value("Value"), "");
    EXPECT_FALSE(properties[0].node().child("Value").attribute("xsi:type")) << "no values, no type";
    EXPECT_STREQ(properties[1].node().attribute("Name").value(), "foo");
    EXPECT_STREQ(properties[1].node().attribute("ResultID").value(), "E_INVALIDPID");
    EXPECT_FALSE(properties[1].node().child("Value").attribute("xsi:type"));
}

}  // namespace
}  // namespace velmora::www::test
