// Read and Write against the runtime's real tags: device tags polled over
// Modbus by the netmbap plug-in, memory tags, and the reply's exact header block.
#include "xml_da_runtime.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

class ReadWriteTest : public XmlDaRunTimeTest {};

TEST_F(ReadWriteTest, ReadsDeviceMemoryAndUnknownTagsByTheOptions) {
    ASSERT_TRUE(PrimeLoop(9)) << m_runtime.Output();
    // The checks below go by position in this list, with the unknown names at 1 and 7, so a new
    // item belongs at the end or the indexes must change with it.
    const std::string items = ItemXml(kEcho, "h1") + ItemXml("Nowhere.Ch.Dev.Tag", "h2") + ItemXml("Counter") +
                              ItemXml("Vars.Setpoint", "h4") + ItemXml(std::string(kDevice) + ".Scaled") +
                              ItemXml(std::string(kDevice) + ".Bit") + ItemXml("Temperature") + ItemXml("NoSuchTag");
    struct Case {
        const char* options;
        bool names;
        bool times;
        bool errorText;
    };
    // The first case shows that "true" counts in any mix of letter case. The second shows that "1"
    // does not count as true, and that error texts are left out when their option is not given.
    const Case cases[] = {
        {"ReturnItemName=\"true\" ReturnItemTime=\"TRUE\" ReturnErrorText=\"True\" ClientRequestHandle=\"r1\"", true,
         true, true},
        {"ReturnItemName=\"1\" ReturnItemTime=\"false\"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const HttpReply reply = Soap("Read", ReadRequest(items, c.options));
        ASSERT_EQ(reply.status, 200) << reply.raw;
        const auto document = Xml(reply);
        const pugi::xml_node response = document->select_node("//ReadResponse").node();
        // Only the first case sends a request handle, and it is also the one with names switched
        // on, so the names flag can select the expected handle here.
        EXPECT_STREQ(response.child("ReadResult").attribute("ClientRequestHandle").value(), c.names ? "r1" : "");
        const pugi::xpath_node_set list = response.select_nodes("RItemList/Items");
        ASSERT_EQ(list.size(), 8u);

        const pugi::xml_node echo = list[0].node();
        EXPECT_STREQ(echo.attribute("ClientItemHandle").value(), "h1");
        // For a pugixml attribute, empty() means that it is absent, not that its value is blank:
        // an option that is off must leave the attribute out.
        EXPECT_EQ(echo.attribute("ItemName").empty(), !c.names);
        EXPECT_EQ(echo.attribute("Timestamp").empty(), !c.times);
        EXPECT_STREQ(echo.attribute("ValueTypeQualifier").value(), "VT_UI2");
        EXPECT_STREQ(echo.child("Value").attribute("xsi:type").value(), "xsd:unsignedShort");
        EXPECT_STREQ(echo.child_value("Value"), "9");
        EXPECT_STREQ(echo.child("Quality").attribute("QualityField").value(), "good");

        // An unknown item carries its error code and no Value element. Its name is there in the
        // second case too, where names are switched off for the known items.
        for (const int unknown : {1, 7}) {
            const pugi::xml_node item = list[unknown].node();
            EXPECT_STREQ(item.attribute("ResultID").value(), "E_UNKNOWNITEMNAME");
            EXPECT_FALSE(item.attribute("ItemName").empty()) << "an unknown item always names itself";
            EXPECT_FALSE(item.child("Value"));
        }
        EXPECT_TRUE(list[2].node().attribute("ClientItemHandle").empty());
        EXPECT_STREQ(list[2].node().child_value("Value"), "9");
        EXPECT_STREQ(list[3].node().child_value("Value"), "5") << "a two-part name finds the memory tag";
        EXPECT_STREQ(list[3].node().child("Quality").attribute("QualityField").value(), "good");
        EXPECT_STREQ(list[4].node().attribute("ValueTypeQualifier").value(), "VT_R4") << "a scaled tag is a Float";
        // Values are compared as text, so the six decimals of a Float, like the "1" rather than
        // "true" of a Boolean below, are part of what clients receive.
        EXPECT_STREQ(list[4].node().child_value("Value"), "0.900000");
        EXPECT_STREQ(list[5].node().attribute("ValueTypeQualifier").value(), "VT_BOOL") << "a bit tag is a Boolean";
        EXPECT_STREQ(list[5].node().child_value("Value"), "1");
        // Only the type of Temperature is checked, not its value.
        EXPECT_STREQ(list[6].node().child("Value").attribute("xsi:type").value(), "xsd:float");

        const pugi::xpath_node_set errors = response.select_nodes("Errors");
        // Two items failed with the same code, and the code is explained once for the reply, not
        // once for each item.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_STREQ(errors[0].node().attribute("ID").value(), "E_UNKNOWNITEMNAME");
        EXPECT_EQ(errors[0].node().child("Text").empty(), !c.errorText);
    }
}

TEST_F(ReadWriteTest, ReplyHeaderBlockCountsUtf8Bytes) {
    const std::string request = ReadRequest(ItemXml(kOilLevel), "ReturnItemName=\"true\"");
    const HttpReply plain = Soap("Read", request);
    ASSERT_TRUE(plain.complete) << plain.raw;
    // The whole block is compared byte for byte, including the missing space after "Content-Type:"
    // and the order of the lines. The length is that of the body in bytes; a count of characters
    // would be too small for a name outside ASCII.
    EXPECT_EQ(plain.head,
              "HTTP/1.1 200 OK\r\nCache-Control: no-cache, no-store, must-revalidate\r\nContent-Type:text/xml; "
              "charset=utf-8\r\nContent-Length: " + std::to_string(plain.body.size()) + "\r\n");
    EXPECT_NE(plain.body.find(std::string("ItemName=\"") + kOilLevel + "\""), std::string::npos) << plain.body;
    // rfind with position 0 can match only at the very start, so this tests that the body begins
    // with the XML declaration.
    EXPECT_EQ(plain.body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);

    // The request's cookie comes back as a Set-Cookie line between the content type and the
    // length. Its theme is three characters in five bytes, each accented letter taking two, and
    // must return unchanged.
    const HttpReply withCookie = Soap("Read", request, "Cookie: username=op; theme=\xC3\xA9t\xC3\xA9\r\n");
    EXPECT_EQ(withCookie.head,
              "HTTP/1.1 200 OK\r\nCache-Control: no-cache, no-store, must-revalidate\r\nContent-Type:text/xml; "
              "charset=utf-8\r\nSet-Cookie: username=op; theme=\xC3\xA9t\xC3\xA9\r\nContent-Length: " +
                  std::to_string(withCookie.body.size()) + "\r\n");
}

TEST_F(ReadWriteTest, PrefixRewriteAndQueryLeaveNamesAndBodyAlone) {
    // "SOAP-ENV" and "ns1:" are renamed in element names only, never in values.
    const std::string read = www::test::Envelope(
        "<ns1:Read><ns1:Options ReturnItemName=\"true\"/><ns1:ItemList>" + ItemXml(kPrefixedName) +
            ItemXml("SOAP-ENV.ns1:Gone") + "</ns1:ItemList></ns1:Read>",
        "SOAP-ENV");
    // A POST's URL query is not part of its body.
    const HttpReply reply = www::test::RawExchange(m_webPort, www::test::PostRequest("/soap/Read?ItemName=x&a=1", read));
    ASSERT_EQ(reply.status, 200) << reply.raw;
    const auto document = Xml(reply);
    const pugi::xpath_node_set items = document->select_nodes("//ReadResponse/RItemList/Items");
    // Exactly the two items of the body: the ItemName in the query must not add a third, nor its
    // bare "&" spoil the XML.
    ASSERT_EQ(items.size(), 2u) << reply.body;
    EXPECT_STREQ(items[0].node().attribute("ItemName").value(), kPrefixedName);
    EXPECT_STREQ(items[0].node().child_value("Value"), "4");
    // An unknown item is answered with the name it was looked up by, so a prefix rewritten inside
    // the value would show here.
    EXPECT_STREQ(items[1].node().attribute("ItemName").value(), "SOAP-ENV.ns1:Gone");
    EXPECT_STREQ(items[1].node().attribute("ResultID").value(), "E_UNKNOWNITEMNAME");
}

// A master and an XML-DA client see one value for a memory tag: its initial
// value from the start, then what XML-DA wrote.
TEST_F(ReadWriteTest, WriteToMemoryTagIsQueuedAndServedInItsRegister) {
    CModbusMaster master(m_modbusPort);
    ASSERT_TRUE(master.Connect());
    // Register 2 serves Setpoint, so it is read before the write to have the starting value to
    // compare with.
    EXPECT_EQ(master.ReadRegister(2), 5) << "the initial Value";

    const HttpReply reply = Soap("Write", WriteRequest("Setpoint", "42"));
    ASSERT_EQ(reply.status, 200) << reply.raw;
    const auto document = Xml(reply);
    const pugi::xml_node item = document->select_node("//WriteResponse/RItemList/Items").node();
    EXPECT_STREQ(item.attribute("ItemName").value(), "Setpoint");
    EXPECT_STREQ(item.child_value("Value"), "5") << "the reply shows the value before the queued write";

    // The write is applied after its reply, so the new value has to be waited for. Once SOAP shows
    // 42, the register is read without a further wait, because both must show the same value.
    EXPECT_TRUE(WaitForValue("Setpoint", "42")) << m_runtime.Output();
    EXPECT_EQ(master.ReadRegister(2), 42);
}

TEST_F(ReadWriteTest, WriteToDeviceTagGoesThroughTheDriver) {
    // Waits until the driver has polled the register and the tag shows Counter's starting value of
    // 7, so that the 77 seen later can only come from the write.
    ASSERT_TRUE(WaitForValue(kEcho, "7")) << m_runtime.Output();
    // Echo reads holding register 1, which serves the memory tag Counter: the
    // driver writes the register, and the server's write lands on Counter.
    const HttpReply reply = Soap("Write", WriteRequest(kEcho, "77"));
    ASSERT_EQ(reply.status, 200) << reply.raw;
    // The 200 reply does not mean that the value has arrived. Counter changes when the driver's
    // write reaches the server, and Echo shows 77 as well when the register is read back, so both
    // are waited for.
    EXPECT_TRUE(WaitForValue("Counter", "77")) << m_runtime.Output();
    EXPECT_TRUE(WaitForValue(kEcho, "77")) << m_runtime.Output();
    CModbusMaster master(m_modbusPort);
    ASSERT_TRUE(master.Connect());
    // The last look goes past the driver and SOAP: a separate master reads the same register
    // directly.
    EXPECT_EQ(master.ReadRegister(1), 77);
}

}  // namespace
}  // namespace velmora::testing
