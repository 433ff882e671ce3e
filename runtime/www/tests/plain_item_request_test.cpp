// The plain Read reader against the document reader on tricky texts: what it
// takes it takes exactly as the document does; everything else is left to the
// document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "item_request_check.h"
#include "soap_texts.h"

namespace velmora::www::test {
namespace {

using namespace std::string_literals;

// The flag tells who reads the text, not whether it is valid: a row with false may still be good
// XML, such as one with an entity or a CDATA section.
struct PlainCase {
    const char* what;
    std::string text;
    bool plain;  // taken by the plain reader
};

// The attributes are pasted straight after the tag name, so a non-empty text has to begin with a
// space. The inner text goes in unchecked, which lets rows hand in unclosed or mismatched tags.
std::string Read(const std::string& inner, const std::string& attributes = "") {
    return Envelope("<Read" + attributes + ">" + inner + "</Read>");
}

// TRUE in capitals has to read as true, and the missing ReturnErrorText as false;
// ReadsOptionsAndItemsInOrder checks both.
const std::string kOptions = "<Options ReturnItemTime=\"true\" ReturnItemName=\"TRUE\" ClientRequestHandle=\"r1\"/>";
// The second item has no ClientItemHandle, which has to come out as an empty text and not as the
// handle of the item before it.
const std::string kItems = "<ItemList><Items ItemName=\"M0\" ClientItemHandle=\"0\"/><Items ItemName=\"Ch.Dev.T\"/></ItemList>";

// XML turns a tab or line break in an attribute value into a space and replaces entities and
// character references, so the value differs from the bytes sent. A view of the text cannot hold
// such a value: a&amp;b would have to become a&b. Those rows are therefore expected to be left to
// the document.
std::vector<PlainCase> Cases() {
    // Starts with a space because Read() puts it directly behind the tag name.
    const std::string xmlDa = std::string(" xmlns=\"") + kXmlDa + "\"";
    // Some rows mark a border between them: the soap prefix is taken while env and SOAP-ENV are
    // left, and '>' in a value is taken while '<' is not. The row with the NUL byte needs its s
    // literal, since a plain C string would end at the NUL and lose the rest of the text.
    return {
        {"the usual form", Read(kOptions + kItems), true},
        {"XML-DA as the default namespace", Read(kOptions + kItems, xmlDa), true},
        {"spaces around '='",
         "\r\n <soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" >\n\t<soap:Body>\n<Read >"
         "\n  <Options ReturnErrorText='true'\n ReturnItemName = 'x' />\n  <ItemList >\n <Items  ClientItemHandle='h' "
         "ItemName='a b'/></ItemList></Read></soap:Body></soap:Envelope>\n",
         false},
        {"white space before a tag's end and between attributes",
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" >\n\t<soap:Body>\n<Read >\n  "
         "<Options ReturnErrorText='true'\n ReturnItemName='x' />\n  <ItemList >\n <Items  ClientItemHandle='h' "
         "ItemName='a b'/></ItemList></Read></soap:Body></soap:Envelope>\n",
         true},
        {"attributes in any order, repeated ones count once",
         Read("<Options ClientRequestHandle=\"x\" ReturnItemTime=\"false\" ReturnItemTime=\"true\" "
              "ClientRequestHandle=\"y\"/><ItemList><Items ClientItemHandle=\"1\" ItemName=\"A\" ItemName=\"B\" "
              "ClientItemHandle=\"2\"/></ItemList>"),
         true},
        {"Options and ItemList in any letter case, the first of each",
         Read("<OPTIONS ReturnItemName=\"true\"/><options ReturnItemTime=\"true\"/><itemlist><Items ItemName=\"A\"/>"
              "</itemlist><ItemList><Items ItemName=\"B\"/></ItemList>"),
         true},
        {"Items in another letter case, nested, with text and children",
         Read("<ItemList>text<items ItemName=\"x\"/><Items ItemName=\"A\">v<Value>1</Value><Items ItemName=\"in\"/>"
              "</Items><Other><Items ItemName=\"deep\"/></Other></ItemList>"),
         true},
        {"a header, other elements first, a second body",
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Header><Read/></soap:Header>"
         "<soap:Body><Write/><Read><ItemList><Items ItemName=\"A\"/></ItemList></Read><Read><ItemList><Items "
         "ItemName=\"B\"/></ItemList></Read></soap:Body><soap:Body><Read/></soap:Body></soap:Envelope>",
         true},
        {"no envelope", "<Read><ItemList><Items ItemName=\"A\"/></ItemList></Read>", true},
        {"an empty root", "<soap:Envelope/>", true},
        {"UTF-8 names", Read("<ItemList><Items ItemName=\"\xE6\xB8\xA9\xE5\xBA\xA6\" ClientItemHandle=\"\xC3\xA9\"/></ItemList>"), true},
        {"'>' in values and text", Read("<ItemList>a>b<Items ItemName=\"a>b\"/></ItemList>"), true},
        {"a tab in a value", Read("<ItemList><Items ItemName=\"a\tb\"/></ItemList>"), false},
        {"a line break in a value", Read("<ItemList><Items ItemName=\"a\r\nb\"/></ItemList>"), false},
        {"an entity", Read("<ItemList><Items ItemName=\"a&amp;b\"/></ItemList>"), false},
        {"a character reference", Read("<ItemList><Items ItemName=\"&#65;\"/></ItemList>"), false},
        {"an entity in text", Read("<ItemList>&lt;<Items ItemName=\"A\"/></ItemList>"), false},
        {"a CDATA section", Read("<ItemList><![CDATA[<Items ItemName=\"A\"/>]]></ItemList>"), false},
        {"a comment", Read("<ItemList><!-- <Items ItemName=\"A\"/> --></ItemList>"), false},
        {"a processing instruction", Read("<ItemList><?Items ItemName=\"A\"?></ItemList>"), false},
        {"a document type", "<!DOCTYPE x [<!ENTITY a \"b\">]>" + Read(kItems), false},
        {"a byte-order mark", "\xEF\xBB\xBF" + Read(kItems), false},
        {"the tool's prefixes", Envelope("<ns1:Read><ns1:ItemList><ns1:Items ItemName=\"A\"/></ns1:ItemList></ns1:Read>",
                                         "SOAP-ENV"),
         false},
        {"another prefix for the envelope", Envelope("<Read>" + kItems + "</Read>", "env"), false},
        {"a prefix for XML-DA",
         Read("<ItemList><Items ItemName=\"A\"/></ItemList>", " xmlns:da=\"" + std::string(kXmlDa) + "\""), false},
        {"a mismatched end tag", Read("<ItemList><Items ItemName=\"A\"></Item></ItemList>"), false},
        {"an unclosed element", Read("<ItemList><Items ItemName=\"A\">"), false},
        {"a second root", Read(kItems) + "<Read/>", false},
        {"text after the root", Read(kItems) + "x", false},
        {"'<' in a value", Read("<ItemList><Items ItemName=\"a<b\"/></ItemList>"), false},
        {"a NUL byte", Read("<ItemList><Items ItemName=\"a\0b\"/></ItemList>"s), false},
        {"attributes without white space between", Read("<ItemList><Items ItemName=\"A\"ClientItemHandle=\"1\"/></ItemList>"), false},
        {"invalid UTF-8", Read("<ItemList><Items ItemName=\"\xC3\x28\"/></ItemList>"), false},
        {"an empty text", "", false},
    };
}

// The table is checked in both directions. A text left to the document although the plain reader
// should take it would go unnoticed otherwise, because the document still reads it.
TEST(PlainItemRequestTest, TakesOnlyWhatTheDocumentReadsTheSameWay) {
    for (const PlainCase& c : Cases()) {
        const PlainReadOutcome outcome = ComparePlainRead(c.text);
        if (c.plain) {
            // Being taken is not enough here: both readers have to agree on the outcome, for
            // example on which of two repeated ItemName attributes counts.
            EXPECT_EQ(outcome, PlainReadOutcome::kSame) << c.what;
        } else {
            EXPECT_EQ(outcome, PlainReadOutcome::kLeftToDocument) << c.what;
        }
    }
}

TEST(PlainItemRequestTest, ReadsOptionsAndItemsInOrder) {
    // The request's texts are views of the text.
    const std::string text = Read(kOptions + kItems);
    XmlDaItemRequest request;
    // The text has to be a named variable that outlives the request. With a temporary from Read()
    // as the argument, the handles and names compared below would point into freed memory. A
    // failed read stops the test, as the fields would then mean nothing.
    ASSERT_TRUE(ReadPlainItemRequest(text, "Read", request));
    EXPECT_FALSE(request.options.returnErrorText);
    EXPECT_TRUE(request.options.returnItemTime);
    EXPECT_TRUE(request.options.returnItemName);
    EXPECT_EQ(request.options.clientRequestHandle, "r1");
    // Stops the test on a wrong count, since indexing past the end of the items below would be
    // undefined.
    ASSERT_EQ(request.items.size(), 2u);
    EXPECT_EQ(request.items[0].itemName, "M0");
    EXPECT_EQ(request.items[0].clientItemHandle, "0");
    EXPECT_EQ(request.items[1].itemName, "Ch.Dev.T");
    EXPECT_EQ(request.items[1].clientItemHandle, "");
}

// A text over the element limit is refused by both readers, and it is the document that supplies
// the error.
TEST(PlainItemRequestTest, LeavesTooManyElementsToTheDocument) {
    std::string items;
    // The loop runs once more than half the limit, and each pass adds a start and an end tag. For
    // a limit of 1000 that is 501 elements but 1002 tags, so the elements alone stay near half the
    // limit and the test relies on end tags counting too.
    for (std::size_t i = 0; i <= CSoapRequest::kMaxElements / 2; ++i) items += "<a></a>";
    const std::string text = Read("<ItemList>" + items + "</ItemList>");
    XmlDaItemRequest request;
    EXPECT_FALSE(ReadPlainItemRequest(text, "Read", request));
    CSoapRequest document;
    // Leaving the text to the document does not let it through: the same limit stops it there, now
    // with a reason that can be reported.
    EXPECT_EQ(document.Load(text, true), SoapReadError::kTooManyElements);
}

}  // namespace
}  // namespace velmora::www::test
