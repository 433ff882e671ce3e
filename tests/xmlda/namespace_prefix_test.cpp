// Third-party clients declare the XML-DA and SOAP namespaces under prefixes of
// their own, or as the default namespace. Every form must get the same answer
// as the configuration tool's "SOAP-ENV:" and "ns1:" form.

#include "xml_da_runtime.h"

namespace velmora::testing {
namespace {

using www::test::kXmlDa;

constexpr const char* kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kSoap12 = "http://www.w3.org/2003/05/soap-envelope";

// How a request spells its names: the envelope's prefix and namespace
// declaration, where the XML-DA namespace is declared and under what prefix.
struct Form {
    const char* label;
    std::string envelopePrefix;  // "" for the default namespace
    std::string envelopeNamespace;
    std::string xmlDaPrefix;  // "" for the default namespace
    // True puts the XML-DA declaration on the operation's start tag, false on the envelope. False
    // with an empty xmlDaPrefix writes no declaration anywhere.
    bool declareOnOperation;
};

// The reference: each form in kForms is compared with the reply to this one, so it is not listed
// there itself.
const Form kToolForm{"tool", "SOAP-ENV", kSoap11, "ns1", false};

// In the form with two default namespaces, the operation's own xmlns overrides the envelope's for
// itself and its children; without it they would fall into the SOAP namespace. The last form is
// the one that leaves the XML-DA namespace out entirely.
const Form kForms[] = {
    {"ns0 on the envelope", "soap", kSoap11, "ns0", false},
    {"opc on the operation", "soap", kSoap11, "opc", true},
    {"default namespace on the operation", "soap", kSoap11, "", true},
    {"envelope and operation in default namespaces", "", kSoap11, "", true},
    {"SOAP 1.2 envelope under env", "env", kSoap12, "da", false},
    {"unprefixed operation without a namespace", "soap", kSoap11, "", false},
};

// Every occurrence of the text replaced.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty: it would match at every
    // step and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The text of an attribute's value, from the first attribute of that name.
std::string AttributeText(const std::string& text, const std::string& name) {
    const std::size_t start = text.find(name + "=\"");
    if (start == std::string::npos) return {};
    // Skips the name, the equals sign and the opening quote: for ServerSubHandle, 15 + 2
    // characters from the start of the match. The name must be given whole, since its text would
    // also match the end of a longer attribute name.
    const std::size_t valueStart = start + name.size() + 2;
    return text.substr(valueStart, text.find('"', valueStart) - valueStart);
}

std::string Qualified(const std::string& prefix, const std::string& name) {
    return prefix.empty() ? name : prefix + ":" + name;
}

// The operation is written with "@" where an XML-DA element's prefix goes.
std::string Body(const Form& form, const std::string& operation) {
    const std::string prefix = form.xmlDaPrefix.empty() ? "" : form.xmlDaPrefix + ":";
    // With prefix "ns1:", "<@Read>" becomes "<ns1:Read>"; with none it becomes "<Read>". End tags
    // need their own pass because "</@" does not contain "<@". An "@" inside a value stays, as no
    // "<" stands before it.
    std::string spelled = ReplaceAll(ReplaceAll(operation, "</@", "</" + prefix), "<@", "<" + prefix);
    const std::string xmlnsAttribute = form.xmlDaPrefix.empty() ? "xmlns" : "xmlns:" + form.xmlDaPrefix;
    // Without a prefix and not declared on the operation, the operation has no namespace.
    const bool declareXmlDa = !form.xmlDaPrefix.empty() || form.declareOnOperation;
    const std::string declaration = declareXmlDa ? " " + xmlnsAttribute + "=\"" + kXmlDa + "\"" : "";
    if (form.declareOnOperation) {
        // The search starts at 1 to pass the "<" and stops where the operation's name ends,
        // whether attributes, "/>" or ">" follow. In "<opc:Read>" that is index 9, and as the
        // declaration begins with a space, the result is "<opc:Read xmlns:opc=...>".
        const std::size_t nameEnd = spelled.find_first_of(" />", 1);
        spelled.insert(nameEnd, declaration);
    }
    const std::string envelope = Qualified(form.envelopePrefix, "Envelope");
    const std::string body = Qualified(form.envelopePrefix, "Body");
    const std::string envelopeDeclaration =
        (form.envelopePrefix.empty() ? "xmlns" : "xmlns:" + form.envelopePrefix) + "=\"" + form.envelopeNamespace + "\"";
    // The XML-DA declaration is written once at most: here, unless it already went into the
    // operation. For a form that declares nothing it is an empty string.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + envelope + " " + envelopeDeclaration +
           (form.declareOnOperation ? "" : declaration) + "><" + body + ">" + spelled + "</" + body + "></" +
           envelope + ">";
}

// The reply without the attributes that hold the time of the reply or a new
// subscription's handle.
std::string Comparable(std::string body) {
    // Only the values are emptied and the attributes stay, so a reply that lacks one of them still
    // differs. The leading space in the search text makes the whole attribute name match, not the
    // end of a longer one.
    for (const char* name : {"RcvTime", "ReplyTime", "Timestamp", "ServerSubHandle"}) {
        const std::string start = std::string(" ") + name + "=\"";
        for (std::size_t at = body.find(start); at != std::string::npos; at = body.find(start, at + start.size())) {
            const std::size_t valueStart = at + start.size();
            body.erase(valueStart, body.find('"', valueStart) - valueStart);
        }
    }
    return body;
}

class NamespacePrefixTest : public XmlDaRunTimeTest {
protected:
    // The path is plain "/soap", so the method is named by the SOAPAction header and by the
    // operation element in the body.
    HttpReply Post(const std::string& method, const std::string& body) const {
        return www::test::RawExchange(m_webPort,
                                      www::test::PostRequest("/soap", body, www::test::SoapActionHeader(method)));
    }
};

TEST_F(NamespacePrefixTest, EveryMethodAnswersEveryFormLikeTheToolForm) {
    ASSERT_TRUE(PrimeLoop(9)) << m_runtime.Output();
    const std::string options = "<@Options ReturnItemName=\"true\" ReturnItemTime=\"true\" ReturnErrorText=\"true\" "
                                "ClientRequestHandle=\"r7\"/>";
    // The three items cover a device tag with a handle, a memory tag without one and an unknown
    // name, so both values and errors are compared across the forms.
    const std::string items = "<@Items ItemName=\"" + std::string(kEcho) + "\" ClientItemHandle=\"h1\"/>"
                              "<@Items ItemName=\"Counter\"/><@Items ItemName=\"Nowhere\" ClientItemHandle=\"h3\"/>";
    const HttpReply subscribed = Post("Subscribe", Body(kToolForm, "<@Subscribe ReturnValuesOnReply=\"true\">" +
                                                                       options + "<@ItemList>" + items +
                                                                       "</@ItemList></@Subscribe>"));
    // This subscription, made in the tool form, is the one that every refresh below names,
    // whatever form the refresh is written in.
    const std::string handle = AttributeText(subscribed.body, "ServerSubHandle");
    ASSERT_FALSE(handle.empty()) << subscribed.body;

    // Each operation is sent seven times, so its answer must not depend on the earlier rounds. The
    // Write sends 9, the value Counter has after PrimeLoop(9) in the read test. The refresh sets
    // ReturnAllItems, since otherwise only items changed since the last refresh would be returned.
    const std::pair<const char*, std::string> operations[] = {
        {"GetStatus", "<@GetStatus ClientRequestHandle=\"42\"/>"},
        {"Read", "<@Read>" + options + "<@ItemList>" + items + "</@ItemList></@Read>"},
        {"Write", "<@Write>" + options + "<@ItemList><@Items ItemName=\"Counter\" ClientItemHandle=\"w\">"
                  "<@Value>9</@Value></@Items><@Items ItemName=\"Nowhere\"><@Value>1</@Value></@Items>"
                  "</@ItemList></@Write>"},
        {"Subscribe", "<@Subscribe ReturnValuesOnReply=\"true\">" + options + "<@ItemList>" + items +
                          "</@ItemList></@Subscribe>"},
        {"SubscriptionPolledRefresh", "<@SubscriptionPolledRefresh ReturnAllItems=\"true\">" + options +
                                          "<@ServerSubHandles>" + handle + "</@ServerSubHandles>"
                                          "<@ServerSubHandles>77</@ServerSubHandles></@SubscriptionPolledRefresh>"},
        {"SubscriptionCancel", "<@SubscriptionCancel ServerSubHandle=\"99999\" ClientRequestHandle=\"c1\"/>"},
        {"GetProperties", "<@GetProperties ReturnAllProperties=\"false\" ReturnPropertyValues=\"true\" "
                          "ClientRequestHandle=\"g\"><@ItemIDs ItemName=\"Counter\"/><@ItemIDs ItemName=\"Nowhere\"/>"
                          "<@PropertyNames>ns:value</@PropertyNames><@PropertyNames>quality</@PropertyNames>"
                          "</@GetProperties>"},
        {"Browse", "<@Browse ItemName=\"" + std::string(kDevice) + "\" BrowseFilter=\"all\" ReturnAllProperties=\"true\" "
                   "ReturnPropertyValues=\"true\" MaxElementsReturned=\"3\"><@PropertyNames>value</@PropertyNames>"
                   "</@Browse>"},
    };
    for (const auto& [method, operation] : operations) {
        SCOPED_TRACE(method);
        const HttpReply tool = Post(method, Body(kToolForm, operation));
        ASSERT_EQ(tool.status, 200) << tool.raw;
        // Equal replies prove little if both are empty: a server that found no items in any form
        // would pass the comparison below, so the reference is checked first.
        EXPECT_EQ(tool.body.find("<RItemList/>"), std::string::npos) << "the tool form reads its items: " << tool.body;
        for (const Form& form : kForms) {
            SCOPED_TRACE(form.label);
            const std::string body = Body(form, operation);
            const HttpReply reply = Post(method, body);
            // The status is not compared by itself; the reply text has to match. That holds for
            // the SOAP 1.2 request too, which must get the same text as the SOAP 1.1 tool form.
            EXPECT_EQ(Comparable(reply.body), Comparable(tool.body)) << body;
        }
    }
}

}  // namespace
}  // namespace velmora::testing
