// Element names take the runtime's form by the namespace declarations in scope
// where each element stands: an element's declarations reach its descendants,
// never its later siblings.
#include <gtest/gtest.h>

#include <string>

#include "xmlda/soap_element_names.h"
#include "xmlda/soap_request.h"

namespace velmora::www {
namespace {

constexpr const char* kSoap = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kXmlDa = "http://opcfoundation.org/webservices/XMLDA/1.0/";

// The element names in document order, one blank between.
void AppendNames(pugi::xml_node node, std::string& names) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        // Text nodes are skipped, so the loose words in a mixed-content case leave no trace in the
        // list.
        if (child.type() != pugi::node_element) continue;
        names += names.empty() ? "" : " ";
        names += child.name();
        // Going down before moving to the next sibling puts a parent first, then its whole
        // subtree, then its siblings, so the walk of a tree can be compared as one plain string.
        AppendNames(child, names);
    }
}

// Passing true asks the loader to normalise the names itself. A text it refuses gives "not read",
// which equals no expected list, so a read failure shows up as a mismatch.
std::string NamesAfterLoad(const std::string& xml) {
    CSoapRequest request;
    if (request.Load(xml, true) != SoapReadError::kNone) return "not read";
    std::string names;
    AppendNames(request.Document(), names);
    return names;
}

TEST(SoapElementNames, DeclarationsReachDescendantsOnly) {
    const std::string soap = std::string("\"") + kSoap + "\"";
    const std::string xmlDa = std::string("\"") + kXmlDa + "\"";
    struct Case {
        std::string xml;
        const char* names;
    };
    // In the first case x is declared on Read, so Read and its child Options lose the prefix,
    // while the later sibling stays x:Write. In the third, p is rebound on b, so p:b and p:c stay,
    // and d after them falls back to the outer binding and loses its prefix. The last two cases
    // show ns1 dropped both when undeclared and when bound to another namespace.
    const Case cases[] = {
        {"<e:Envelope xmlns:e=" + soap + "><e:Body><x:Read xmlns:x=" + xmlDa +
             "><x:Options/></x:Read><x:Write/></e:Body></e:Envelope>",
         "soap:Envelope soap:Body Read Options x:Write"},
        {"<soap:Envelope xmlns:soap=" + soap + "><soap:Body><Read xmlns=" + soap + "/><Write/></soap:Body></soap:Envelope>",
         "soap:Envelope soap:Body soap:Read Write"},
        {"<a xmlns:p=" + xmlDa + "><p:b xmlns:p=\"urn:other\"><p:c/></p:b><p:d/></a>", "a p:b p:c d"},
        {"<a xmlns:p=" + xmlDa + ">text<p:b/>more<p:c><p:e/></p:c>end</a>", "a b c e"},
        {"<SOAP-ENV:Envelope><SOAP-ENV:Body><ns1:Read><ns1:Items/></ns1:Read></SOAP-ENV:Body></SOAP-ENV:Envelope>",
         "soap:Envelope soap:Body Read Items"},
        {"<a xmlns:ns1=\"urn:other\"><ns1:b/><c xmlns=" + xmlDa + "><d/></c><d/></a>", "a b c d d"},
    };
    for (const Case& c : cases) EXPECT_EQ(NamesAfterLoad(c.xml), c.names) << c.xml;
}

// Requests whose text shows that no name would change skip the walk; for
// every text judged so, the walk indeed changes nothing.
TEST(SoapElementNames, TextsWhoseNamesCannotChangeAreToldApart) {
    const std::string soap = std::string("\"") + kSoap + "\"";
    const std::string soap12 = "\"http://www.w3.org/2003/05/soap-envelope\"";
    const std::string xmlDa = std::string("\"") + kXmlDa + "\"";
    const std::string read = "<Read><Items ItemName=\"a\"/></Read>";
    // An empty prefix must also drop the colon, or the default-namespace case would produce the
    // malformed name ":Envelope".
    auto envelope = [&](const std::string& prefix, const std::string& declarations, const std::string& body) {
        const std::string p = prefix.empty() ? "" : prefix + ":";
        return "<" + p + "Envelope " + declarations + "><" + p + "Body>" + body + "</" + p + "Body></" + p + "Envelope>";
    };
    struct Case {
        std::string xml;
        // The answer may err towards true: the item named "ns1:x" has no element to rename, yet
        // its text alone forces the walk. False is the binding answer, because it lets the walk be
        // skipped.
        bool mayChange;
    };
    const Case cases[] = {
        {envelope("soap", "xmlns:soap=" + soap, "<Read xmlns=" + xmlDa + "><Items ItemName=\"a\"/></Read>"), false},
        {envelope("soap", "xmlns:soap=" + soap12 + " xmlns:xsi=\"urn:i\" xmlns:xsd=\"urn:d\"", read), false},
        {envelope("soap", "xmlns:soap=" + soap, "<q:Read xmlns:q=\"urn:other\"/>"), false},
        {envelope("soap", "", read), false},
        {envelope("SOAP-ENV", "xmlns:SOAP-ENV=" + soap + " xmlns:ns1=" + xmlDa, "<ns1:Read/>"), true},
        {envelope("soap", "xmlns:soap=" + soap, "<Read><Items ItemName=\"ns1:x\"/></Read>"), true},
        {envelope("env", "xmlns:env=" + soap, read), true},
        {envelope("", "xmlns=" + soap, read), true},
        {envelope("soap", "xmlns:soap=" + soap, "<da:Read xmlns:da=" + xmlDa + "/>"), true},
        {envelope("soap", "xmlns:soap=" + xmlDa, read), true},
        {envelope("soap", "xmlns:soap='" + std::string(kSoap) + "'", read), true},
        {envelope("e", "xmlns:e=\"&#104;ttp://schemas.xmlsoap.org/soap/envelope/\"", read), true},
        {envelope("e", "xmlns:e = " + soap, read), true},
        {envelope("soap", "xmlnsx=\"urn:x\"", read), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ElementNamesMayChange(c.xml), c.mayChange) << c.xml;
        CSoapRequest request;
        // Loading with false leaves the names as written, so the explicit call below does any
        // renaming and can be measured.
        ASSERT_EQ(request.Load(c.xml, false), SoapReadError::kNone) << c.xml;
        std::string before;
        AppendNames(request.Document(), before);
        NormaliseElementNames(request.Document());
        std::string after;
        AppendNames(request.Document(), after);
        // Checked in one direction, since a true answer does not promise that a name changes.
        if (!c.mayChange) {
            EXPECT_EQ(after, before) << c.xml;
        }
        // The loader's own path, with or without the skip, must end in the same names as the
        // explicit walk.
        EXPECT_EQ(NamesAfterLoad(c.xml), after) << c.xml;
    }
}

}  // namespace
}  // namespace velmora::www
