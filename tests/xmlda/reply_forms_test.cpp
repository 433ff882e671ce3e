// The forms of the runtime's XML-DA replies over memory tags of every data
// type: valid against the XML-DA 1.0 reply schema (xmllint), read by the
// configuration tool's reply readers, numbers that read back as their values,
// and Boolean writes in XML Schema's texts.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "calls/item_messages.h"
#include "xml_da_runtime.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Memory tag name, data type code and initial value ("" for none).
struct TypedTag {
    // Serves as both ItemName and ItemID of the tag, so it must be unique in the project.
    const char* name;
    int type;
    const char* value;
};

// The order is part of the contract: the tool's read test compares reply item i with row i and
// expects client handle i + 1. Rows with an empty value start without one and still have to give a
// well-formed reply.
const TypedTag kTypedTags[] = {
    {"Switch", 1, "1"},          {"Word", 2, "65535"},     {"Short", 3, "-2"},
    {"DWord", 4, "4000000000"},  {"Long", 5, "-70000"},    {"Tiny", 6, "1"},
    {"Room", 6, "21.5"},         {"Tenth", 6, "0.1"},      {"Pi", 7, "3.141592653589793"},
    {"Big", 7, "123456789.0"},   {"Half", 7, "2.5"},       {"Text", 8, "a <b> & c"},
    {"Nothing", 0, ""},          {"Clock", 9, ""},         {"Fresh", 2, ""},
};

// Builds one Tag element for each row, to be placed inside the project's Vars element.
std::string TypedTagsXml() {
    std::string xml;
    int address = 100;
    for (const TypedTag& tag : kTypedTags) {
        xml += "<Tag ItemName=\"" + std::string(tag.name) + "\" ItemID=\"" + tag.name + "\" DataType=\"" +
               std::to_string(tag.type) + "\" Value=\"" + tag.value +
               "\" ModbusID=\"1\" ModbusType=\"3\" ModbusAddr=\"" + std::to_string(address) +
               "\" Writable=\"1\" Digital=\"0\" Description=\"typed " + tag.name + "\"/>";
        // Modbus registers hold 16 bits, so a step of four leaves each tag room for a 64-bit
        // value. Switch sits at 100, Word at 104 and the fifteenth tag, Fresh, at 156.
        address += 4;
    }
    return xml;
}

// Each item carries a client handle made from its name, such as h-Word. The unknown name at the
// end puts an error item beside the good ones in the same reply.
std::string AllItemsXml() {
    std::string items;
    for (const TypedTag& tag : kTypedTags) items += ItemXml(tag.name, std::string("h-") + tag.name);
    return items + ItemXml("NoSuchTag", "h-none");
}

// The Value element has no xsi:type, so the runtime has to judge the bare text by the tag's own
// type. Both arguments go in unescaped and must already be valid XML text; white space in a value
// reaches the runtime as it is.
std::string WriteItemXml(const std::string& name, const std::string& value) {
    return "<Items ItemName=\"" + name + "\"><Value>" + value + "</Value></Items>";
}

// ReturnValuesOnReply makes the reply carry a value for the written items as well as their
// results, which gives the schema and the tool's reader more to check.
std::string WriteRequest(const std::string& items) {
    return "<Write ReturnValuesOnReply=\"true\"><Options ReturnItemName=\"true\" ReturnErrorText=\"true\"/>"
           "<ItemList>" + items + "</ItemList></Write>";
}

// Runs the base fixture's project with the typed tags and one input register added, and offers
// helpers that turn a method call into its reply body.
class ReplyFormsTest : public XmlDaRunTimeTest {
protected:
    std::string ProjectXml(int modbusPort) const override {
        std::string project = XmlDaRunTimeTest::ProjectXml(modbusPort);
        // The new tags go in just before the closing Vars tag, after the base project's own.
        // Without that closing tag, find gives npos and insert throws std::out_of_range, so the
        // base project must keep it.
        project.insert(project.find("</Vars>"), TypedTagsXml() + kInputTagXml);
        return project;
    }

    // A memory tag on an input register: its accessRights say "readable".
    static constexpr const char* kInputTagXml =
        "<Tag ItemName=\"Input\" ItemID=\"Input\" DataType=\"2\" Value=\"3\" ModbusID=\"1\" ModbusType=\"2\" "
        "ModbusAddr=\"100\" Writable=\"0\" Digital=\"0\" Description=\"an input register\"/>";

    // Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value.
    // After a wrong status the test goes on with whatever body came back.
    std::string Body(const std::string& method, const std::string& inner) const {
        const HttpReply reply = Soap(method, inner);
        EXPECT_EQ(reply.status, 200) << reply.raw;
        return reply.body;
    }

    // Picks the handle out of a Subscribe reply for use in later requests. pugixml answers a
    // missing node or attribute with a null object, so a reply without a handle gives an empty
    // string and no crash.
    std::string SubscriptionHandle(const std::string& subscribeReply) const {
        pugi::xml_document document;
        document.load_string(subscribeReply.c_str());
        return document.select_node("//SubscribeResponse").node().attribute("ServerSubHandle").value();
    }
};

// xmllint's verdict on each reply; empty when all validate.
std::string SchemaFaults(const std::vector<std::pair<std::string, std::string>>& replies) {
    // The process id in the name keeps test programs that run at the same time out of each other's
    // files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velmora-xmlda-schema-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<std::string> args = {"xmllint", "--noout", "--schema",
                                     VELMORA_SOURCE_DIR "/runtime/www/tests/data/xml_da_soap_replies.xsd"};
    // The kind becomes the file name, so kinds must differ within one call: a repeated one would
    // overwrite the earlier reply, which would then go unchecked. It also shows in xmllint's
    // messages which reply failed.
    for (const auto& [kind, text] : replies) {
        const std::filesystem::path file = folder / (kind + ".xml");
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before xmllint opens it. Binary mode keeps the reply's bytes unchanged.
        std::ofstream(file, std::ios::binary) << text;
        args.push_back(file.string());
    }
    // One run covers all files; a single invalid reply is enough for a nonzero exit code.
    const www::test::ProgramRun run = www::test::RunProgram(args, true);
    // The output is already held in run, so the folder can go before the verdict is returned.
    std::filesystem::remove_all(folder);
    return run.exitCode == 0 ? std::string() : "exit " + std::to_string(run.exitCode) + "\n" + run.output;
}

// Gathers replies of each kind first and validates them together at the end. Order matters where
// one request needs the handle from an earlier reply.
TEST_F(ReplyFormsTest, EveryReplyKindValidatesAgainstTheXmlDaSchema) {
    const std::string allItems = AllItemsXml();
    const std::string options = "ReturnItemTime=\"true\" ReturnItemName=\"true\" ReturnErrorText=\"true\"";
    // A braced list is evaluated from left to right, so both reads happen before the write. The
    // write mixes a good value with a text that is no number, 40000 for a tag named Short (a
    // signed 16-bit number ends at 32767), an unknown name and an input register, so one reply
    // holds several kinds of result.
    std::vector<std::pair<std::string, std::string>> replies = {
        {"status", Body("GetStatus", "<GetStatus ClientRequestHandle=\"s1\"/>")},
        {"read", Body("Read", ReadRequest(allItems, options))},
        {"read-plain", Body("Read", ReadRequest(allItems))},
        {"write", Body("Write", WriteRequest(WriteItemXml("Switch", "true") + WriteItemXml("Word", "abc") +
                                             WriteItemXml("Short", "40000") + WriteItemXml("NoSuchTag", "1") +
                                             WriteItemXml("Input", "4")))},
    };
    // Both Subscribe replies are kept in variables because the refresh and the cancel below need
    // their handles.
    const std::string withValues = Body("Subscribe", "<Subscribe ReturnValuesOnReply=\"true\"><Options " + options +
                                                         "/><ItemList>" + allItems + "</ItemList></Subscribe>");
    const std::string withoutValues = Body("Subscribe", "<Subscribe ReturnValuesOnReply=\"false\"><Options " + options +
                                                            "/><ItemList>" + allItems + "</ItemList></Subscribe>");
    replies.emplace_back("subscribe-values", withValues);
    replies.emplace_back("subscribe-no-values", withoutValues);
    // Two live handles and one that was never given out, so the reply must list live and invalid
    // subscriptions together. The runtime's handles have 32 hexadecimal digits, which 12345 cannot
    // match.
    const std::string handles = "<ServerSubHandles>" + SubscriptionHandle(withValues) + "</ServerSubHandles>" +
                                "<ServerSubHandles>" + SubscriptionHandle(withoutValues) +
                                "</ServerSubHandles><ServerSubHandles>12345</ServerSubHandles>";
    replies.emplace_back("refresh", Body("SubscriptionPolledRefresh",
                                         "<SubscriptionPolledRefresh ReturnAllItems=\"true\"><Options " + options +
                                             "/>" + handles + "</SubscriptionPolledRefresh>"));
    // Cancelled after the refresh, since an earlier cancel would turn this handle into an invalid
    // one there.
    replies.emplace_back("cancel", Body("SubscriptionCancel", "<SubscriptionCancel ServerSubHandle=\"" +
                                                                  SubscriptionHandle(withValues) +
                                                                  "\" ClientRequestHandle=\"c1\"/>"));
    std::string ids;
    for (const TypedTag& tag : kTypedTags) ids += "<ItemIDs ItemName=\"" + std::string(tag.name) + "\"/>";
    // Device tags whose value text is not that of their register: scaled, and one bit of it.
    for (const char* tag : {".Scaled", ".Bit"}) ids += "<ItemIDs ItemName=\"" + std::string(kDevice) + tag + "\"/>";
    ids += "<ItemIDs ItemName=\"NoSuchTag\"/>";
    // The same items with and without property values. The flag is part of the kind, which keeps
    // the two file names apart.
    for (const char* values : {"true", "false"}) {
        replies.emplace_back(std::string("properties-values-") + values,
                             Body("GetProperties", "<GetProperties ReturnErrorText=\"true\" ReturnAllProperties=\"true\" "
                                                   "ReturnPropertyValues=\"" + std::string(values) + "\">" + ids +
                                                       "</GetProperties>"));
    }
    // Asks by name: one name with a prefix, one without, and foo for a name that is no property.
    replies.emplace_back("properties-named",
                         Body("GetProperties", "<GetProperties ReturnPropertyValues=\"true\">" + ids +
                                                   "<PropertyNames>ns:value</PropertyNames><PropertyNames>quality"
                                                   "</PropertyNames><PropertyNames>foo</PropertyNames>"
                                                   "</GetProperties>"));
    // The project has more than twelve tags, fifteen typed ones and Input among them, so the limit
    // is lower than their number.
    replies.emplace_back("browse-items",
                         Body("Browse", "<Browse BrowseFilter=\"item\" ReturnAllProperties=\"true\" "
                                        "ReturnPropertyValues=\"true\" MaxElementsReturned=\"12\"/>"));
    replies.emplace_back("browse-all", Body("Browse", "<Browse ReturnErrorText=\"true\" ContinuationPoint=\"None\"/>"));
    replies.emplace_back("browse-device", Body("Browse", "<Browse ItemName=\"" + std::string(kDevice) +
                                                             "\" ReturnAllProperties=\"true\"/>"));
    // Comparing with an empty string makes gtest print xmllint's whole output when a reply is
    // invalid.
    EXPECT_EQ(SchemaFaults(replies), "");
}

// Requests come from the tool's own builders and replies go through its own readers, so both ends
// of the exchange are the ones the tool uses.
TEST_F(ReplyFormsTest, TheToolReadsEveryReadAndWriteReply) {
    std::vector<std::string> names;
    for (const TypedTag& tag : kTypedTags) names.push_back(tag.name);
    // Added last so that the indexes of the typed tags stay equal to those of the table.
    names.push_back("NoSuchTag");
    client::CReadResponse read;
    const HttpReply reply = www::test::RawExchange(
        m_webPort, www::test::PostRequest("/soap", client::TagValuesRequest(names).Build(),
                                          www::test::SoapActionHeader("Read")));
    client::ReadReadResponse(reply.body, read);
    // Must stop the test here, because the loop below indexes read.items without a check.
    ASSERT_EQ(read.items.size(), names.size()) << reply.body;
    // Runs over the table and not over names, which leaves out NoSuchTag: it has an error and is
    // checked after the loop.
    for (std::size_t i = 0; i < std::size(kTypedTags); ++i) {
        const TypedTag& tag = kTypedTags[i];
        const client::CItemValue& item = read.items[i];
        SCOPED_TRACE(tag.name);
        EXPECT_EQ(item.itemName, tag.name);
        // Handles count from 1, so Switch has 1 and Fresh has 15.
        EXPECT_EQ(item.clientItemHandle, std::to_string(i + 1));
        EXPECT_FALSE(item.timestamp.empty());
        // Holds for tags without an initial value too: Nothing, Clock and Fresh must also come
        // back as good.
        EXPECT_EQ(item.quality, client::kQualityGood);
    }
    EXPECT_EQ(read.items.back().resultId, "E_UNKNOWNITEMNAME");

    client::CWriteResponse written;
    const HttpReply writeReply = www::test::RawExchange(
        m_webPort, www::test::PostRequest("/soap", client::TagWriteRequest("Word", "12").Build(),
                                          www::test::SoapActionHeader("Write")));
    client::ReadWriteResponse(writeReply.body, written);
    ASSERT_EQ(written.items.size(), 1u) << writeReply.body;
    EXPECT_EQ(written.items[0].itemName, "Word");
    EXPECT_EQ(written.items[0].value, "65535") << "the reply shows the value before the queued write";
    EXPECT_EQ(written.items[0].quality, client::kQualityGood);
}

// Tiny, Room and Tenth have type code 6, the other three 7. The project's 21.5 comes back as
// 21.500000 and its 123456789.0 as 123456789, so the expected text is the runtime's own form. Each
// text is checked through Read and through GetProperties.
TEST_F(ReplyFormsTest, FloatAndDoubleTextsReadBackAsTheirValues) {
    struct Case {
        const char* tag;
        const char* text;
    };
    const Case cases[] = {
        {"Tiny", "-1.25e-07"},          // "%f" would give -0.000000
        {"Room", "21.500000"},          // exact already: unchanged
        {"Tenth", "0.100000"},          // reads back as the same float: unchanged
        {"Pi", "3.141592653589793"},    // "%g" would give 3.14159
        {"Big", "123456789"},           // "%g" would give 1.23457e+08
        {"Half", "2.5"},
    };
    // A value as a client writes it.
    Body("Write", WriteRequest(WriteItemXml("Tiny", "-1.25e-07")));
    // The write is queued, so the value changes some time after the reply. Tiny starts as 1, and
    // the first case would fail if the loop began too early.
    ASSERT_TRUE(WaitForValue("Tiny", "-1.25e-07", 5s)) << ReadValue("Tiny");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(ReadValue(c.tag), c.text);
        pugi::xml_document document;
        document.load_string(Body("GetProperties", "<GetProperties ReturnPropertyValues=\"true\"><ItemIDs ItemName=\"" +
                                                       std::string(c.tag) + "\"/><PropertyNames>value</PropertyNames>"
                                                                            "</GetProperties>")
                                 .c_str());
        // A reply without the Value node gives an empty text here, which fails the comparison.
        EXPECT_STREQ(document.select_node("//Properties/Value").node().child_value(), c.text);
    }
}

// Three device tags show the same 500 in different ways, so the type must follow each tag's own
// value and not the register behind it.
TEST_F(ReplyFormsTest, TheValuePropertyHasTheTypeOfTheValueItCarries) {
    ASSERT_TRUE(PrimeLoop(500)) << m_runtime.Output();
    struct Case {
        const char* tag;
        const char* type;
        const char* text;
    };
    const Case cases[] = {
        {".Echo", "xsd:unsignedShort", "500"},
        {".Scaled", "xsd:float", "50.000000"},  // 500 of 0..1000 raw on 0..100
        {".Bit", "xsd:boolean", "0"},           // the lowest bit of 500
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        pugi::xml_document document;
        document.load_string(Body("GetProperties", "<GetProperties ReturnPropertyValues=\"true\"><ItemIDs ItemName=\"" +
                                                       std::string(kDevice) + c.tag +
                                                       "\"/><PropertyNames>value</PropertyNames></GetProperties>")
                                 .c_str());
        const pugi::xml_node value = document.select_node("//Properties/Value").node();
        // pugixml does not resolve namespaces, so the attribute must be spelled with exactly this
        // prefix.
        EXPECT_STREQ(value.attribute("xsi:type").value(), c.type);
        EXPECT_STREQ(value.child_value(), c.text);
    }
}

// Sends the refused item first and the good one second, which shows that a refusal does not stop
// the items after it.
TEST_F(ReplyFormsTest, AWriteToAReadableItemIsRefusedAndChangesNothing) {
    pugi::xml_document document;
    document.load_string(
        Body("Write", WriteRequest(WriteItemXml("Input", "4") + WriteItemXml("Word", "12"))).c_str());
    const pugi::xpath_node_set items = document.select_nodes("//RItemList/Items");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(items[0].node().attribute("ResultID").value(), "E_READONLY");
    // A missing ResultID also reads as an empty text, so this means that Word has no error.
    EXPECT_STREQ(items[1].node().attribute("ResultID").value(), "");
    EXPECT_STREQ(document.select_node("//WriteResponse/Errors").node().attribute("ID").value(), "E_READONLY");
    // The writes are worked off in order: once Word took its value, a queued Input would have too.
    ASSERT_TRUE(WaitForValue("Word", "12", 5s)) << ReadValue("Word");
    EXPECT_EQ(ReadValue("Input"), "3");
}

TEST_F(ReplyFormsTest, BooleanWritesTakeXmlSchemaBooleanTexts) {
    struct Case {
        const char* text;
        const char* result;  // "" when queued
        const char* after;
    };
    // The cases share one tag and build on each other. Switch starts at 1, so false shows a
    // change, and the padded true has to turn the 0 before it into 1. The two refused texts must
    // leave that 1 in place.
    const Case cases[] = {
        {"false", "", "0"}, {"true", "", "1"}, {"0", "", "0"}, {" true\n", "", "1"},
        {"TRUE", "E_BADTYPE", "1"}, {"yes", "E_BADTYPE", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pugi::xml_document document;
        document.load_string(Body("Write", WriteRequest(WriteItemXml("Switch", c.text))).c_str());
        EXPECT_STREQ(document.select_node("//RItemList/Items").node().attribute("ResultID").value(), c.result);
        // Waiting here lets a queued write land before the next case sends its own.
        EXPECT_TRUE(WaitForValue("Switch", c.after, 5s)) << ReadValue("Switch");
    }
}

}  // namespace
}  // namespace velmora::testing
