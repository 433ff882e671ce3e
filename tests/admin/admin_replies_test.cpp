// The reading administration methods of the real runtime, answered with exact
// replies; the frame lists after real Modbus traffic.
#include <cctype>
#include <set>

#include "admin_runtime.h"
#include "base64_decode.h"
#include "common/xml_document.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// The project file's text as the runtime's document kit reads it.
std::string KitText(const std::filesystem::path& path) {
    // GetConfig is compared with this text and not with the file's own bytes, so the result does
    // not depend on how the file is laid out on disk.
    CXmlDocument doc;
    EXPECT_TRUE(doc.LoadFile(path));
    return doc.GetText();
}

// Bytes as "%.2X " each.
bool IsFrameText(const std::string& text) {
    // The last byte has its blank too, so the length is a multiple of three: "01 A3 " passes with
    // 6 characters, "01 A3" fails with 5. An empty text is no frame.
    if (text.empty() || text.size() % 3 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        // isxdigit() also takes a to f, so lower case is ruled out separately. The casts are
        // needed because these functions are undefined for negative char values.
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            std::islower(static_cast<unsigned char>(text[i])) || std::islower(static_cast<unsigned char>(text[i + 1])) ||
            text[i + 2] != ' ') {
            return false;
        }
    }
    return true;
}

// A method, what is sent to it and what it must answer. One test wraps the body in the SOAP
// envelope before comparing, while the GetParameter test compares it with the whole reply.
struct ExactCase {
    const char* method;
    // Sent as it stands; it may be empty or no XML at all.
    std::string request;
    std::string body;  // the reply body's content
};

TEST_F(AdminRunTimeTest, ReadingMethodsAnswerExactRepliesWhateverTheRequest) {
    // __DATE__ is the day this test was compiled, so the runtime has to carry the same build date
    // for the texts to agree.
    const std::string version = std::string("Build: ") + __DATE__ + "(Unicode)";
    // The requests are empty, broken or enveloped on purpose, since these methods answer the same
    // to any of them. MemoryLoad is cut to a whole percentage: 5 of 8 GiB is 62.5, written as 62.
    const ExactCase cases[] = {
        {"GetFirmWareInfo", "",
         "<GetFirmWareInfoResponse><GetFirmWareInfoResult Name=\"Velmora\" Version=\"" + version +
             "\"/></GetFirmWareInfoResponse>"},
        // The recording host's memory: 8 GiB of which 5 GiB are used, kept whole above 2 GiB.
        {"GetMemoryInfo", "garbage <",
         "<GetMemoryInfoResponse><GetMemoryInfoResult MemoryLoad=\"62\" TotalPhys=\"8589934592\" "
         "UsedPhys=\"5368709120\"/></GetMemoryInfoResponse>"},
        {"GetSerialPortParameter", Enveloped("<GetSerialPortParameter/>"),
         "<GetSerialPortParameterResponse><GetSerialPortParameterResult><Items Name=\"COM1\" Mode=\"2\"/>"
         "<Items Name=\"COM2\" Mode=\"2\"/></GetSerialPortParameterResult></GetSerialPortParameterResponse>"},
        {"GetNetWorkParameter", "",
         "<GetNetWorkParameterResponse><GetNetWorkParameterResult><Items Name=\"Network1\" IP=\"192.168.1.88\" "
         "Mask=\"255.255.255.0\" Gateway=\"192.168.1.1\"/><Items Name=\"Network2\" IP=\"\" Mask=\"\" "
         "Gateway=\"\"/></GetNetWorkParameterResult></GetNetWorkParameterResponse>"},
        // Memory tags carry the variables device's full name "." before their own.
        {"GetBrowseList", "",
         "<GetBrowseListResponse><GetBrowseListResult><Items ItemName=\"Loopback.Channel_1.Gateway.Tank1\" "
         "DataType=\"Word\" Unit=\"\" Description=\"Tank1 of the loop\"/><Items ItemName=\".Counter\" "
         "DataType=\"Word\" Unit=\"\" Description=\"memory Counter\"/></GetBrowseListResult></GetBrowseListResponse>"},
    };
    for (const ExactCase& c : cases) {
        const HttpReply reply = Admin(c.method, c.request);
        const std::string expected = AdminReplyText(c.body);
        EXPECT_EQ(reply.body, expected) << c.method;
        // The head is compared too, which ties Content-Length to the size of the expected body in
        // bytes.
        EXPECT_EQ(reply.head, SoapHead(expected.size())) << c.method;
    }
}

TEST_F(AdminRunTimeTest, GetSystemTimeAnswersTheIntervalAndTheLocalTime) {
    std::string reply = Admin("GetSystemTime", "").body;
    // The text searched for has 10 characters, so this is the position of the time's first digit.
    // If it is not found, the sum wraps round to 9 and the shape check below fails.
    const std::size_t time = reply.find("DateTime=\"") + 10;
    ASSERT_TRUE(IsRunTimeText(reply.substr(time, 19))) << reply;
    // The 19 characters of the changing time become a single "@", so the rest of the reply can be
    // compared exactly.
    EXPECT_EQ(reply.replace(time, 19, 1, '@'), AdminReplyText("<GetSystemTimeResponse><GetSystemTimeResult UpdateInterval=\"0\" "
                                       "DateTime=\"@\"/></GetSystemTimeResponse>"));
}

TEST_F(AdminRunTimeTest, GetVarsListsTheStatusTagsThenTheMemoryTags) {
    // The nodes used below only point into this document, so it has to stay alive until the names
    // are copied.
    const auto xml = Xml(Admin("GetVars", ""));
    std::vector<std::string> names;
    for (pugi::xml_node tag : xml->select_node("/soap:Envelope/soap:Body/GetVarsResponse/GetVarsResult").node().children()) {
        EXPECT_STREQ(tag.name(), "Tag");
        names.push_back(tag.attribute("ItemID").value());
    }
    const std::vector<std::string> expected = {kStatusTag, "Counter", "Setpoint", kOilLevel, kPrefixedName,
                                               "Temperature"};
    // Comparing the whole vectors checks the order and also that no further tag is listed.
    EXPECT_EQ(names, expected);
}

TEST_F(AdminRunTimeTest, GetConfigAndGetConfigFileAnswerTheProjectFile) {
    const std::string project = KitText(ProjectPath());
    // Without this check, an unreadable project would give an empty text that an empty reply could
    // match.
    ASSERT_NE(project.find("<KVZ"), std::string::npos);
    const HttpReply config = Admin("GetConfig", "");
    EXPECT_EQ(config.body, project);
    EXPECT_EQ(config.head, SoapHead(project.size()));

    const HttpReply file = Admin("GetConfigFile", "");
    const auto xml = Xml(file);
    const std::string encoded =
        xml->select_node("/soap:Envelope/soap:Body/GetConfigFileResponse/GetConfigFileResult").node().child_value();
    // The file comes back as the same text GetConfig answers, encoded in Base64 so that its markup
    // can stand inside the result element.
    EXPECT_EQ(www::test::Base64Decode(encoded), project);
    // The namespaces of this reply alone come in the order xsi, xsd, soap.
    EXPECT_EQ(file.body, AdminReplyText("<GetConfigFileResponse><GetConfigFileResult>" + encoded +
                                            "</GetConfigFileResult></GetConfigFileResponse>",
                                        true));

    // With the file gone the replies turn empty, which shows that both methods read it for the
    // request and do not answer from a copy kept in memory.
    std::filesystem::remove(ProjectPath());
    // GetConfig answers with the bare file text and so with nothing at all, while GetConfigFile
    // keeps its envelope around an empty result.
    EXPECT_EQ(Admin("GetConfig", "").body, "");
    EXPECT_EQ(Admin("GetConfigFile", "").body,
              AdminReplyText("<GetConfigFileResponse><GetConfigFileResult/></GetConfigFileResponse>", true));
}

TEST_F(AdminRunTimeTest, GetParameterAddsThePortsToTheRequestDocument) {
    // The answer is the request's own document without a SOAP envelope. Ports are added only
    // inside a SerialPort or NetWork element of Parameter; a document with another root comes back
    // unchanged.
    const ExactCase cases[] = {
        {"GetParameter", "<Parameter><NetWork/></Parameter>",
         "<Parameter><NetWork><Port Name=\"Network1\" IP=\"192.168.1.88\" Mask=\"255.255.255.0\" "
         "Gateway=\"192.168.1.1\"/><Port Name=\"Network2\" IP=\"\" Mask=\"\" Gateway=\"\"/></NetWork></Parameter>"},
        // A SerialPort element wins over NetWork.
        {"GetParameter", "<Parameter><NetWork/><SerialPort/></Parameter>",
         "<Parameter><NetWork/><SerialPort><Port Name=\"COM1\" Mode=\"2\"/><Port Name=\"COM2\" Mode=\"2\"/>"
         "</SerialPort></Parameter>"},
        {"GetParameter", "<Other a=\"1\"/>", "<Other a=\"1\"/>"},
        // The request's declaration, blanks and comments come back as they were.
        {"GetParameter",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Parameter>\r\n <!--serial-->\r\n <SerialPort/>\r\n</Parameter>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Parameter>\r\n <!--serial-->\r\n <SerialPort><Port Name=\"COM1\" "
         "Mode=\"2\"/><Port Name=\"COM2\" Mode=\"2\"/></SerialPort>\r\n</Parameter>"},
    };
    for (const ExactCase& c : cases) EXPECT_EQ(Admin(c.method, c.request).body, c.body) << c.request;
}

// The ids, sources and texts of a frame list reply.
struct FrameItem {
    long long id = 0;
    // Ends with a blank, as in "(TX) ", which the expected sources have to include.
    std::string source;
    std::string message;
};

// The second argument is the XPath of the list element. If nothing is there, pugixml gives a null
// node without children and the result is empty, so callers check the size.
std::vector<FrameItem> FrameItems(const HttpReply& reply, const char* result) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(reply.body.c_str())) << reply.raw;
    std::vector<FrameItem> items;
    for (pugi::xml_node item : doc.select_node(result).node().children("Items")) {
        const std::vector<std::string> order = {"ActorID", "ActiveTime", "Message", "Source", "Severity", "Reserve"};
        std::vector<std::string> names;
        for (pugi::xml_attribute a : item.attributes()) names.push_back(a.name());
        EXPECT_EQ(names, order);
        // Severity carries no value of its own in these lists: it repeats the frame's id.
        EXPECT_STREQ(item.attribute("Severity").value(), item.attribute("ActorID").value());
        EXPECT_STREQ(item.attribute("Reserve").value(), "");
        EXPECT_TRUE(IsRunTimeText(item.attribute("ActiveTime").value()));
        items.push_back({item.attribute("ActorID").as_llong(), item.attribute("Source").value(),
                         item.attribute("Message").value()});
    }
    return items;
}

// Ids must rise by exactly one, as in 41, 42, 43, so a frame lost or repeated within the list is
// noticed.
void ExpectConsecutive(const std::vector<FrameItem>& items, const std::set<std::string>& sources) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(items[i].id, items[i - 1].id + 1);
        }
        EXPECT_TRUE(sources.count(items[i].source)) << items[i].source;
        EXPECT_TRUE(IsFrameText(items[i].message)) << items[i].message;
    }
}

TEST_F(AdminRunTimeTest, FrameListsShowTheNewestFramesOfBothRingsAfterModbusTraffic) {
    ASSERT_TRUE(PrimeLoop(321));  // netmbap polls the server; a libmodbus master wrote to it
    CModbusMaster master(m_modbusPort);
    ASSERT_TRUE(master.Connect());
    // Each read is a request and a response, so twelve of them put 24 frames through the server,
    // more than the ten its list shows.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(master.ReadRegister(1));

    const char* driverResult = "/soap:Envelope/soap:Body/GetAlarmListResponse/GetAlarmListResult";
    const auto driverFrames = [&](long long from) {
        return FrameItems(Admin("GetAlarmList", Enveloped("<GetAlarmList nAlarmID=\"" + std::to_string(from) + "\"/>")),
                          driverResult);
    };
    // Once more than ten frames have passed, asking from 0 lists the last ten.
    ASSERT_TRUE(WaitUntil([&] { return driverFrames(0).size() == 10; }, 10s));
    // The polling goes on, so this list can be newer than the one that ended the wait. All later
    // checks use this one copy.
    const std::vector<FrameItem> newest = driverFrames(0);
    ASSERT_EQ(newest.size(), 10u);
    ExpectConsecutive(newest, {std::string(kDevice) + ".(TX) ", std::string(kDevice) + ".(RX) "});

    // Asking from the highest id seen plus one gives only newer frames.
    std::vector<FrameItem> later;
    // The assignment inside the condition keeps the very list that ended the wait, since asking
    // again could give a different one.
    ASSERT_TRUE(WaitUntil([&] { return !(later = driverFrames(newest.back().id + 1)).empty(); }, 5s));
    ASSERT_LE(later.size(), 10u);
    EXPECT_GT(later.front().id, newest.back().id);
    // A list of ten may have dropped older frames, so only a shorter one must follow on directly.
    // After id 57, three new frames start at 58, but of fourteen new ones only 62 to 71 are
    // listed.
    if (later.size() < 10) {
        EXPECT_EQ(later.front().id, newest.back().id + 1);
    }
    // GetMessages reads GetAlarmList's element; without an envelope the id reads 0.
    EXPECT_EQ(FrameItems(Admin("GetMessages", "<GetAlarmList nAlarmID=\"999999\"/>"),
                         "/soap:Envelope/soap:Body/GetAlarmListResponse/GetAlarmListResult")
                  .size(),
              10u);

    const std::vector<FrameItem> server = FrameItems(Admin("GetSMSList", Enveloped("<GetSMSList nSMSID=\"0\"/>")),
                                                     "/soap:Envelope/soap:Body/GetSMSListResponse/GetSMSListResult");
    ASSERT_EQ(server.size(), 10u);
    // The server's frames have no device name before the direction, unlike those of the driver.
    ExpectConsecutive(server, {"(TX) ", "(RX) "});
}

}  // namespace
}  // namespace velmora::testing
