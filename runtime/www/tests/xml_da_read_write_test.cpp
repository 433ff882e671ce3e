// Read and Write over HTTP against the fake tag set.
#include "www_fixture.h"

namespace velmora::www::test {
namespace {

// The options are pasted in raw as attribute text and the items as finished markup. Nothing is
// escaped here, so callers supply their own quotes and well-formed elements.
std::string ReadBody(const std::string& options, const std::string& items) {
    return "<Read><Options " + options + "/><ItemList>" + items + "</ItemList></Read>";
}

// An empty handle leaves the ClientItemHandle attribute out altogether instead of sending it
// empty. The Read test depends on this when it checks that an item sent without a handle gets none
// back.
std::string Item(const std::string& name, const std::string& handle = "") {
    return "<Items ItemName=\"" + name + "\"" + (handle.empty() ? "" : " ClientItemHandle=\"" + handle + "\"") + "/>";
}

// The three options are spelled "true", "True" and "TRUE", and the time, the name and the error
// text are all expected in the reply, so the letter case of the word must not matter.
TEST_F(WwwServerTest, ReadReportsKnownAndUnknownItems) {
    const HttpReply reply = Soap("Read", ReadBody("ReturnItemTime=\"true\" ReturnItemName=\"True\" ReturnErrorText=\"TRUE\" "
                                                  "ClientRequestHandle=\"r1\"",
                                                  Item("Modbus.Ch1.Dev1.Temp", "h1") + Item("Nope") + Item("Level", "h3") +
                                                      Item("Gone", "h4") + Item("Bad")));
    const auto document = Xml(reply);
    const pugi::xml_node response = document->select_node("//ReadResponse").node();
    EXPECT_STREQ(response.child("ReadResult").attribute("ClientRequestHandle").value(), "r1");
    // Reply items are matched to the request by position, so index 1 is "Nope" and index 4 is
    // "Bad". The size is asserted, not just expected, because the indexing below needs five nodes.
    const pugi::xpath_node_set items = response.select_nodes("RItemList/Items");
    ASSERT_EQ(items.size(), 5u);

    const pugi::xml_node temp = items[0].node();
    EXPECT_STREQ(temp.attribute("ClientItemHandle").value(), "h1");
    EXPECT_STREQ(temp.attribute("Timestamp").value(), "2024-05-06T07:08:09");
    EXPECT_STREQ(temp.attribute("ValueTypeQualifier").value(), "VT_R4");
    EXPECT_STREQ(temp.attribute("ItemName").value(), "Modbus.Ch1.Dev1.Temp");
    EXPECT_STREQ(temp.child_value("Value"), "21.5");
    EXPECT_STREQ(temp.child("Value").attribute("xsi:type").value(), "xsd:float");
    EXPECT_STREQ(temp.child("Quality").attribute("QualityField").value(), "good");

    const pugi::xml_node unknown = items[1].node();
    // A pugixml attribute that does not exist converts to false. "Nope" was sent without a handle,
    // so the reply must leave the attribute out and not echo an empty one.
    EXPECT_FALSE(unknown.attribute("ClientItemHandle"));
    EXPECT_STREQ(unknown.attribute("ResultID").value(), "E_UNKNOWNITEMNAME");
    EXPECT_STREQ(unknown.attribute("ItemName").value(), "Nope");
    // An unknown item carries its error in attributes only, with neither a Value nor a Quality
    // element below it.
    EXPECT_FALSE(unknown.first_child());

    EXPECT_STREQ(items[2].node().child("Value").attribute("xsi:type").value(), "xsd:unsignedShort");
    EXPECT_STREQ(items[4].node().child("Quality").attribute("QualityField").value(), "bad");

    // Errors elements are looked up directly below ReadResponse, beside the RItemList, not inside
    // the item that failed.
    const pugi::xpath_node_set errors = response.select_nodes("Errors");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_STREQ(errors[0].node().attribute("ID").value(), "E_UNKNOWNITEMNAME");
    // The text is compared exactly, with its run of tabs. Tidying the white space on either side
    // would make this fail.
    EXPECT_EQ(std::string(errors[0].node().child_value("Text")),
              "The item ID is not defined in the server address space \t\t\t\t\t\t\t\t\t\t  or no longer exists in "
              "the server address space");
}

// The one option sent is ReturnItemName="1", and the name is still expected to be missing: "1"
// does not switch an option on, while the word true does.
TEST_F(WwwServerTest, ReadOptionsOffLeaveOutTimeNameAndErrorText) {
    const HttpReply reply = Soap("Read", ReadBody("ReturnItemName=\"1\"", Item("Level") + Item("Nope")));
    const auto document = Xml(reply);
    const pugi::xml_node level = document->select_node("//RItemList/Items").node();
    EXPECT_FALSE(level.attribute("Timestamp"));
    EXPECT_FALSE(level.attribute("ItemName"));
    // The type qualifier is not governed by these options, so it stays when time and name are left
    // out.
    EXPECT_TRUE(level.attribute("ValueTypeQualifier"));
    // Without ReturnErrorText the error entry itself remains with its ID; only its Text child
    // goes.
    const pugi::xml_node errors = document->select_node("//Errors").node();
    EXPECT_STREQ(errors.attribute("ID").value(), "E_UNKNOWNITEMNAME");
    EXPECT_FALSE(errors.child("Text"));
}

TEST_F(WwwServerTest, SoapEnvPrefixAndNs1AreReadLikeTheOwnForm) {
    const std::string body =
        "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:ns1=\"http://opcfoundation.org/webservices/XMLDA/1.0/\"><SOAP-ENV:Body><ns1:Read>"
        "<ns1:Options ReturnItemName=\"true\"/><ns1:ItemList><ns1:Items ItemName=\"Level\"/>"
        "<ns1:Items ItemName=\"ns1:SOAP-ENV\"/></ns1:ItemList></ns1:Read></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    // This tag has a name and a value made of the very prefixes used in the markup. Stripping
    // prefixes by plain text replacement over the body would damage the requested name, and the
    // lookup would miss.
    m_source.SetTag("ns1:SOAP-ENV", MakeStringTag("SOAP-ENV ns1: kept"));
    // The body already has its own envelope, so it is posted raw to the path of the operation.
    const HttpReply reply = RawExchange(m_port, PostRequest("/soap/Read", body));
    const auto document = Xml(reply);
    const pugi::xpath_node_set items = document->select_nodes("//RItemList/Items");
    ASSERT_EQ(items.size(), 2u) << reply.body;
    EXPECT_STREQ(items[0].node().child_value("Value"), "5");
    // Names and values that contain the prefixes are left as they are.
    EXPECT_STREQ(items[1].node().attribute("ItemName").value(), "ns1:SOAP-ENV");
    EXPECT_STREQ(items[1].node().child_value("Value"), "SOAP-ENV ns1: kept");
}

// Both cases use the prefix "env" and differ only in the namespace it is bound to, so a reader
// that went by the prefix alone would find the item in both.
TEST_F(WwwServerTest, EnvelopePrefixCountsByItsNamespace) {
    const std::string read = ReadBody("", Item("Level"));
    struct Case {
        std::string body;
        std::size_t items;
    };
    std::string foreign = Envelope(read, "env");
    // 41 is the length of the namespace text being replaced. The search has to succeed, because
    // replace throws when given npos as its position.
    foreign.replace(foreign.find("http://schemas.xmlsoap.org/soap/envelope/"), 41, "urn:not-soap");
    const Case cases[] = {
        {Envelope(read, "env"), 1},
        {foreign, 0},
    };
    for (const Case& c : cases) {
        const HttpReply reply = RawExchange(m_port, PostRequest("/soap/Read", c.body));
        const auto document = Xml(reply);
        // An envelope in a foreign namespace is still answered with a ReadResponse and an
        // RItemList. The list is merely empty, as the request's items are not seen.
        EXPECT_TRUE(document->select_node("//ReadResponse/RItemList")) << c.body;
        EXPECT_EQ(document->select_nodes("//RItemList/Items").size(), c.items) << c.body;
    }
}

// Refused by the source, or by the item's access rights ("readable").
TEST_F(WwwServerTest, RefusedWritesReportTheirErrorAndQueueNothing) {
    // Refusals are keyed by the written text, so the same tag can fail with two different codes
    // and still accept "6" in one request.
    m_source.RefuseWriteText("abc", XmlDaWriteResult::kBadType);
    m_source.RefuseWriteText("70000", XmlDaWriteResult::kOutOfRange);
    // No refusal is registered for the text "4", so a rejected write to this tag can come only
    // from the cleared writable flag.
    XmlDaItem input = MakeWordTag(3);
    input.writable = false;
    m_source.SetTag("Input", input);
    const std::string write =
        "<Write><Options ReturnErrorText=\"true\"/><ItemList>"
        "<Items ItemName=\"Level\" ClientItemHandle=\"a\"><Value>abc</Value></Items>"
        "<Items ItemName=\"Level\"><Value>70000</Value></Items>"
        "<Items ItemName=\"Level\" ClientItemHandle=\"c\"><Value>abc</Value></Items>"
        "<Items ItemName=\"Input\" ClientItemHandle=\"i\"><Value>4</Value></Items>"
        "<Items ItemName=\"Level\"><Value>6</Value></Items>"
        "</ItemList></Write>";
    const auto written = Xml(Soap("Write", write));
    const pugi::xpath_node_set items = written->select_nodes("//WriteResponse/RItemList/Items");
    ASSERT_EQ(items.size(), 5u);
    // The last entry is empty because pugixml returns "" for a missing attribute: an accepted item
    // has no ResultID.
    const char* results[] = {"E_BADTYPE", "E_RANGE", "E_BADTYPE", "E_READONLY", ""};
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_STREQ(items[i].node().attribute("ResultID").value(), results[i]) << i;
        // Indexes 0 to 3 are the refused items. A missing child also counts as empty, so this
        // holds whether the Value is absent or has no content.
        EXPECT_EQ(items[i].node().child("Value").empty(), i < 4) << "a refused item carries no value";
    }
    EXPECT_STREQ(items[0].node().attribute("ClientItemHandle").value(), "a");
    // The request did not ask for ReturnItemName, yet refused items are expected to name their
    // tag.
    EXPECT_STREQ(items[1].node().attribute("ItemName").value(), "Level");
    EXPECT_STREQ(items[3].node().attribute("ClientItemHandle").value(), "i");
    EXPECT_STREQ(items[3].node().attribute("ItemName").value(), "Input");
    const pugi::xpath_node_set errors = written->select_nodes("//WriteResponse/Errors");
    // Four items fail but two of them share E_BADTYPE, which leaves three entries, in the order in
    // which the codes first occurred.
    ASSERT_EQ(errors.size(), 3u) << "each code once";
    EXPECT_STREQ(errors[0].node().attribute("ID").value(), "E_BADTYPE");
    EXPECT_STREQ(errors[1].node().attribute("ID").value(), "E_RANGE");
    EXPECT_STREQ(errors[1].node().child_value("Text"), "The value was out of range.");
    EXPECT_STREQ(errors[2].node().attribute("ID").value(), "E_READONLY");
    EXPECT_STREQ(errors[2].node().child_value("Text"), "The value is read only and may not be written to.");
    // A write request is not all or nothing: the one good item is queued although four others in
    // the same list were refused.
    EXPECT_EQ(m_source.QueuedWrites(), (std::vector<std::pair<std::string, std::string>>{{"Level", "6"}}));
}

TEST_F(WwwServerTest, WriteQueuesValuesAndReportsTheCurrentOnes) {
    const std::string write =
        "<Write><Options ReturnItemName=\"true\"/><ItemList>"
        "<Items ItemName=\"Level\" ClientItemHandle=\"w1\"><Value xsi:type=\"xsd:int\">7</Value></Items>"
        "<Items ItemName=\"Nope\"><Value>1</Value></Items>"
        "<Items ItemName=\"Modbus.Ch1.Dev1.Temp\"><Value>3.5</Value><DiagnosticInfo>x</DiagnosticInfo></Items>"
        "</ItemList></Write>";
    const auto written = Xml(Soap("Write", write));
    const pugi::xpath_node_set items = written->select_nodes("//WriteResponse/RItemList/Items");
    ASSERT_EQ(items.size(), 3u);
    // The reply shows 5, the value before the write, because the 7 is only queued until
    // ApplyQueuedWrites runs further down.
    EXPECT_STREQ(items[0].node().child_value("Value"), "5");
    EXPECT_STREQ(items[1].node().attribute("ResultID").value(), "E_UNKNOWNITEMNAME");
    // A DiagnosticInfo after the Value hides it: the write carries an empty text.
    const std::vector<std::pair<std::string, std::string>> expected = {{"Level", "7"}, {"Modbus.Ch1.Dev1.Temp", ""}};
    // The unknown "Nope" queues nothing, so three request items lead to two queued writes, in
    // request order.
    EXPECT_EQ(m_source.QueuedWrites(), expected);

    // Applying the queue is what makes the new value visible; the Read after it then returns 7
    // where the Write reply still said 5.
    m_source.ApplyQueuedWrites();
    const auto read = Xml(Soap("Read", ReadBody("", Item("Level"))));
    EXPECT_STREQ(read->select_node("//RItemList/Items").node().child_value("Value"), "7");
}

}  // namespace
}  // namespace velmora::www::test
