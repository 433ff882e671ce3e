// Reply fields as the tool reads them: forward search, defaults for whatever
// is missing, the tool's quality numbers.
#include <gtest/gtest.h>

#include "calls/gateway_messages.h"
#include "calls/item_messages.h"

namespace velmora::client {
namespace {

// Wraps a body in an envelope with the soap: prefix. The prefix matters: one of the replies below
// has the same structure without it and yields no items.
std::string Reply(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soap:Envelope xmlns:soap=\"s\" xmlns:xsi=\"i\"><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

// Puts five differing items into one reply: a full one, one without a type, one without a Value,
// one with an empty quality text, and a failed one with a ResultID. An item that lacks a part must
// neither be dropped nor take over that part from the item before it.
TEST(ReplyFields, ReadItemsKeepTheirFieldsAndTheToolsQualityNumbers) {
    const std::string reply = Reply(
        "<ReadResponse xmlns=\"x\"><ReadResult RcvTime=\"2024-01-01T10:00:00\" ReplyTime=\"2024-01-01T10:00:01\" "
        "ClientRequestHandle=\"r1\" RevisedLocaleID=\"de\" ServerState=\"NOCONFIG\"/>"
        "<RItemList Reserved=\"z\">"
        "<Items ClientItemHandle=\"1\" Timestamp=\"t1\" ValueTypeQualifier=\"VT_UI2\" ItemName=\"A.B\">"
        "<Value xsi:type=\"xsd:unsignedShort\">123</Value><Quality QualityField=\"GOOD\"/></Items>"
        "<Items ItemName=\"U\"><Value>1.5</Value><Quality QualityField=\"Uncertain\"/></Items>"
        "<Items ItemName=\"B\" ReqType=\"xsd:int\"><Quality QualityField=\"bAd\"/></Items>"
        "<Items ItemName=\"E\"><Value>x</Value><Quality QualityField=\"\"/></Items>"
        "<Items ClientItemHandle=\"5\" ResultID=\"E_UNKNOWNITEMNAME\" ItemName=\"Nope\"/>"
        "</RItemList><Errors ID=\"E_UNKNOWNITEMNAME\"><Text>t</Text></Errors></ReadResponse>");
    CReadResponse response;
    ReadReadResponse(reply, response);
    EXPECT_EQ(response.header.rcvTime, "2024-01-01T10:00:00");
    EXPECT_EQ(response.header.replyTime, "2024-01-01T10:00:01");
    EXPECT_EQ(response.header.clientRequestHandle, "r1");
    EXPECT_EQ(response.header.revisedLocaleId, "de");
    // The state text is turned into a constant, while the times and handles above stay text as
    // they came.
    EXPECT_EQ(response.header.serverState, kServerNoConfig);
    EXPECT_EQ(response.reserved, "z");
    struct Expected {
        const char* name;
        const char* value;
        const char* valueType;
        uint16_t quality;
        const char* resultId;
    };
    // "GOOD" and "Uncertain" are recognised in differing letter case. An empty quality text and a
    // missing Quality element both give bad, so the "bAd" row alone cannot tell a matched word
    // from that fallback. The failed item still gets its place in the list, with its ResultID kept
    // as text.
    const Expected expected[] = {
        {"A.B", "123", "xsd:unsignedShort", kQualityGood, ""},
        {"U", "1.5", "", kQualityUncertain, ""},
        {"B", "", "xsd:int", kQualityBad, ""},  // no Value: the ReqType stays the value type
        {"E", "x", "", kQualityBad, ""},
        {"Nope", "", "", kQualityBad, "E_UNKNOWNITEMNAME"},
    };
    // Ends the test on a wrong count, because the loop below indexes the items by the expected
    // rows.
    ASSERT_EQ(response.items.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // Adds the item's name to a failure message, as the same checks run for every row.
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(response.items[i].itemName, expected[i].name);
        EXPECT_EQ(response.items[i].value, expected[i].value);
        EXPECT_EQ(response.items[i].valueType, expected[i].valueType);
        EXPECT_EQ(response.items[i].quality, expected[i].quality);
        EXPECT_EQ(response.items[i].resultId, expected[i].resultId);
    }
    // Checked apart from the table because the other items carry no timestamp or qualifier.
    EXPECT_EQ(response.items[0].timestamp, "t1");
    EXPECT_EQ(response.items[0].valueTypeQualifier, "VT_UI2");
    EXPECT_EQ(response.items[0].clientItemHandle, "1");
}

// A reply is taken as a whole or not at all. The cut-short case shows it: its Items tag is
// complete and has a name, but the elements are still open when Reply closes the Body, and no item
// comes out. The reply that names its item through a declared entity gives none either.
TEST(ReplyFields, RepliesOfAnotherShapeLeaveTheDefaults) {
    const std::string replies[] = {
        "",
        "HTTP/1.1 200 OK\r\n\r\nno xml here",
        Reply("<WriteResponse><RItemList><Items ItemName=\"A\"/></RItemList></WriteResponse>"),  // not a Read reply
        "<?xml version=\"1.0\"?><Envelope><Body><ReadResponse><RItemList><Items ItemName=\"A\"/></RItemList>"
        "</ReadResponse></Body></Envelope>",
        Reply("<ReadResponse><RItemList><Items ItemName=\"A\">") ,  // cut short
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"A\">]><soap:Envelope><soap:Body><ReadResponse><RItemList>"
        "<Items ItemName=\"&e;\"/></RItemList></ReadResponse></soap:Body></soap:Envelope>",
        Reply("<ReadResponse><RItemList><Items ItemName=\"\xFF\"/></RItemList></ReadResponse>"),  // not UTF-8
    };
    for (const std::string& reply : replies) {
        // A fresh response for each reply, so that nothing left by an earlier one can pass for a
        // default.
        CReadResponse response;
        ReadReadResponse(reply, response);
        EXPECT_TRUE(response.items.empty()) << reply;
        // None of these replies has a ReadResult, so the locale and the running state can only be
        // the response's own defaults.
        EXPECT_EQ(response.header.revisedLocaleId, "en-us");
        EXPECT_EQ(response.header.serverState, kServerRunning);
    }
    CGetFirmWareInfoResponse info;
    // The method element is right but its result element is missing. With such empty texts
    // IsOwnFirmware says false and TagLimitOfVersion falls back to 2048.
    info.Read(Reply("<GetFirmWareInfoResponse/>"));
    EXPECT_EQ(info.name, "");
    EXPECT_EQ(info.version, "");
}

// Number texts are read leniently, and a bad one spoils only its own field: the memory size after
// "lots" is still read.
TEST(ReplyFields, GatewayRepliesConvertTheirNumbersAndTimes) {
    CGetMemoryInfoResponse memory;
    memory.Read(Reply("<GetMemoryInfoResponse><GetMemoryInfoResult MemoryLoad=\"37\" TotalPhys=\"lots\" "
                      "UsedPhys=\"5368709120\"/></GetMemoryInfoResponse>"));
    EXPECT_EQ(memory.memoryLoad, 37);
    // A text that does not start with a number gives 0.
    EXPECT_EQ(memory.totalPhys, 0);
    // The value is 5 GiB; cut to 32 bits it would read 1073741824.
    EXPECT_EQ(memory.usedPhys, 5368709120LL) << "sizes past 2 GiB stay whole";

    CGetSystemTimeResponse time;
    time.Read(Reply("<GetSystemTimeResponse><GetSystemTimeResult UpdateInterval=\"12abc\" "
                    "DateTime=\"2024-02-29T13:04:05\"/></GetSystemTimeResponse>"));
    // Digits count up to the first other character, so "12abc" gives 12.
    EXPECT_EQ(time.updateInterval, 12);
    EXPECT_EQ(time.dateTime, "2024-02-29T13:04:05");

    CGetFirmWareInfoResponse info;
    info.Read(Reply("<GetFirmWareInfoResponse><GetFirmWareInfoResult Name=\"Velmora\" Version=\"Build: 1\"/>"
                    "</GetFirmWareInfoResponse>"));
    EXPECT_EQ(info.name, "Velmora");
    EXPECT_EQ(info.version, "Build: 1");

    CFrameListResponse frames;
    frames.Read(Reply("<GetSMSListResponse><GetSMSListResult><Items ActorID=\"17\" ActiveTime=\"2024-01-01T10:00:00\" "
                      "Message=\"01 03 \" Source=\"(TX) \" Severity=\"17\" Reserve=\"\"/><Items ActorID=\"18\" "
                      "Source=\"(RX) \"/></GetSMSListResult></GetSMSListResponse>"),
                true);
    // Both records are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(frames.records.size(), 2u);
    // The frame list puts a blank for the "T" between date and time, while the system time above
    // keeps its "T".
    EXPECT_EQ(frames.records[0].activeTime, "2024-01-01 10:00:00");
    EXPECT_EQ(frames.records[0].source, "(TX) ");
    // The trailing blank survives, in Message as in Source.
    EXPECT_EQ(frames.records[0].message, "01 03 ");
    EXPECT_EQ(frames.records[0].severity, 17);
    // A record with most of its attributes missing is kept rather than skipped.
    EXPECT_EQ(frames.records[1].actorId, "18");
    CFrameListResponse driverFrames;
    driverFrames.Read(Reply("<GetSMSListResponse><GetSMSListResult><Items/></GetSMSListResult></GetSMSListResponse>"),
                      false);
    EXPECT_TRUE(driverFrames.records.empty()) << "a driver-frame poll reads GetAlarmList's elements only";
}

TEST(ReplyFields, ConfigFileTextIsDecodedUpToTheFirstZeroByte) {
    // The third row is the first row's Base64 with one more group, and its text ends where the
    // first one does: the zero byte and all that follows are dropped. The other two rows give an
    // empty text, one for lack of any content.
    const std::pair<std::string, std::string> cases[] = {
        {"<GetConfigFileResponse><GetConfigFileResult>PEtWWi8+</GetConfigFileResult></GetConfigFileResponse>",
         "<KVZ/>"},
        {"<GetConfigFileResponse><GetConfigFileResult/></GetConfigFileResponse>", ""},
        {"<GetConfigFileResponse><GetConfigFileResult>PEtWWi8+AEFC</GetConfigFileResult></GetConfigFileResponse>",
         "<KVZ/>"},  // "<KVZ/>\0AB"
        {"<GetConfigFileResponse><GetConfigFileResult>/w==</GetConfigFileResult></GetConfigFileResponse>", ""},
    };
    for (const auto& [body, text] : cases) {
        // Built anew for each row, since a text kept from the row before would hide a failure to
        // give an empty one.
        CGetConfigFileResponse config;
        config.Read(Reply(body));
        EXPECT_EQ(config.projectText, text) << body;
    }
}

}  // namespace
}  // namespace velmora::client
