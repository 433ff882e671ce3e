// The request documents byte for byte, and the request block one call sends.
#include <gtest/gtest.h>

#include "calls/soap_calls.h"
#include "support/scripted_http_server.h"

namespace velmora::client {
namespace {

// The line break after the declaration is the only one in the expected documents; the elements
// follow each other without blanks between them.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Shared by all the expected documents, so an attribute added to the envelope tags by the builders
// would fail every case.
std::string Enveloped(const std::string& method) {
    return kDeclaration + "<soap:Envelope><soap:Body>" + method + "</soap:Body></soap:Envelope>";
}

// Compares whole documents, so a changed attribute order or a different form of an empty element
// fails just as a wrong value does.
TEST(RequestText, EveryMethodWritesItsElementsAndAttributesInOrder) {
    // The handles are numbered from 1 in the order of the names. The second name shows the
    // escaping: "&" and "<" become entities while ">" stays as it is.
    CReadRequest read = TagValuesRequest({"D.T1", "Tank & <1>"});
    // Set on the list alone; the items still write their own empty ItemPath.
    read.itemList.itemPath = "P";
    CWriteRequest write = TagWriteRequest("D.T1", "12.5");
    // Has no name and no value, which brings out the omitted forms: ItemName is left out and Value
    // closes at once. An empty qualifier or type, as in the first item, is still written as an
    // empty attribute.
    CItemValue second;
    second.clientItemHandle = "h";
    second.timestamp = "2024-01-01T00:00:00Z";
    second.valueTypeQualifier = "VT_R4";
    second.valueType = "xsd:float";
    second.quality = kQualityUncertain;
    write.items.push_back(second);
    // ClientRequestHandle appears only when set: the read request has none, and its Options lacks
    // the attribute.
    write.options.clientRequestHandle = "r7";
    CSetNetWorkParameterRequest network;
    network.items = {{"Network1", "10.0.0.2", "255.0.0.0", "10.0.0.1"}};

    // The documents are built while this array is initialised, so changes to the requests have to
    // come before it.
    const std::pair<std::string, std::string> cases[] = {
        {read.Build(),
         Enveloped("<Read><Options ReturnErrorText=\"false\" ReturnDiagnosticInfo=\"false\" ReturnItemTime=\"true\" "
                   "ReturnItemPath=\"false\" ReturnItemName=\"true\"/><ItemList MaxAge=\"0\" ReqType=\"\" "
                   "ItemPath=\"P\"><Items ItemPath=\"\" ReqType=\"\" ItemName=\"D.T1\" ClientItemHandle=\"1\" "
                   "MaxAge=\"0\"/><Items ItemPath=\"\" ReqType=\"\" ItemName=\"Tank &amp; &lt;1>\" "
                   "ClientItemHandle=\"2\" MaxAge=\"0\"/></ItemList></Read>")},
        {write.Build(),
         Enveloped("<Write><Options ReturnErrorText=\"false\" ReturnDiagnosticInfo=\"false\" ReturnItemTime=\"false\" "
                   "ReturnItemPath=\"false\" ReturnItemName=\"true\" ClientRequestHandle=\"r7\"/><ItemList>"
                   "<Items ValueTypeQualifier=\"\" ItemName=\"D.T1\"><Value xsi:type=\"\">12.5</Value>"
                   "<Quality QualityField=\"good\"/></Items>"
                   "<Items ClientItemHandle=\"h\" Timestamp=\"2024-01-01T00:00:00Z\" ValueTypeQualifier=\"VT_R4\">"
                   "<Value xsi:type=\"xsd:float\"/><Quality QualityField=\"uncertain\"/></Items></ItemList></Write>")},
        {BuildEmptyRequest("GetFirmWareInfo"), Enveloped("<GetFirmWareInfo/>")},
        {CSetCommandRequest{"Velmora", 0}.Build(), Enveloped("<SetCommand szFirmWare=\"Velmora\" nActionID=\"0\"/>")},
        {network.Build(),
         Enveloped("<SetNetWorkParameter><NetWork><Items Name=\"Network1\" IP=\"10.0.0.2\" Mask=\"255.0.0.0\" "
                   "Gateway=\"10.0.0.1\"/></NetWork></SetNetWorkParameter>")},
        {CSetSystemTimeRequest{-5, "2024-02-29T13:04:05Z"}.Build(),
         Enveloped("<SetSystemTime UpdateInterval=\"-5\" DateTime=\"2024-02-29T13:04:05Z\"/>")},
        {CFrameListRequest{false, 42}.Build(), Enveloped("<GetAlarmList nAlarmID=\"42\"/>")},
        {CFrameListRequest{true, 7}.Build(), Enveloped("<GetSMSList nSMSID=\"7\"/>")},
    };
    for (const auto& [built, expected] : cases) EXPECT_EQ(built, expected);
}

TEST(RequestText, ACallPostsTheHeadForItsMethodAndUrlWithTheBody) {
    testing::CScriptedHttpServer server({{testing::OkReply("")}});
    // Local mode is clear, so the gateway fields apply, and they name the scripted server's port.
    SoapCall call = ModeCall({false, 0, "127.0.0.1", static_cast<uint16_t>(server.Port())});
    // Port 81 is not where the server listens, yet the request arrives there: the URL is only text
    // for the request line and does not pick the connection.
    call.url = "http://127.0.0.1:81/soap";
    CFrameListResponse frames;
    ASSERT_EQ(CallGetFrameList(call, {true, 3}, frames), SoapResult::kOk);
    const std::string body = CFrameListRequest{true, 3}.Build();
    // Guards the index below against an empty list.
    ASSERT_EQ(server.Requests().size(), 1u);
    // The request line carries the whole URL, not just its path, and the true flag of the request
    // shows up as GetSMSList at the end of the SOAPAction.
    EXPECT_EQ(server.Requests()[0], "POST http://127.0.0.1:81/soap HTTP/1.1\r\nContent-Length: " +
                                        std::to_string(body.size()) +
                                        "\r\nConnection: close\r\nSOAPAction: "
                                        "\"http://opcfoundation.org/webservices/XMLDA/1.0/GetSMSList\"\r\n\r\n" +
                                        body);
    EXPECT_TRUE(frames.records.empty()) << "an empty 200 reply gives no records";

    // The CR LF would end the request line early and turn the rest of the URL into a header line.
    call.url = "http://x/soap\r\nHost: evil";
    EXPECT_EQ(CallGetFrameList(call, {true, 3}, frames), SoapResult::kBadRequest);
    // Still the single request of the first call.
    EXPECT_EQ(server.Requests().size(), 1u) << "a URL that would break the head is never sent";
}

}  // namespace
}  // namespace velmora::client
