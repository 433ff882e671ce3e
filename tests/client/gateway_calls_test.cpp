// The administration calls and the frame lists through the tool's client
// against the real runtime, whose host actions are recorded to a file.
#include <sys/wait.h>

#include <set>

#include "client_runtime.h"
#include "common/number_text.h"
#include "common/xml_document.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using client::SoapResult;

TEST_F(ClientRunTimeTest, ReadingCallsFillTheirResponses) {
    client::CGetFirmWareInfoResponse info;
    ASSERT_EQ(client::CallGetFirmWareInfo(Call(), info), SoapResult::kOk);
    EXPECT_EQ(info.name, "Velmora");
    // A search from the end limited to position 0 tests whether the text starts with the prefix;
    // the rest differs from build to build.
    EXPECT_EQ(info.version.rfind("Build: ", 0), 0u) << info.version;

    client::CGetMemoryInfoResponse memory;
    ASSERT_EQ(client::CallGetMemoryInfo(Call(), memory), SoapResult::kOk);
    // The used share is 62.5 percent and the load is expected as 62. Both sizes need more than 32
    // bits: cut to 32, the total would read 0 and the used size 1073741824.
    EXPECT_EQ(memory.memoryLoad, 62);  // the recording host's figures
    EXPECT_EQ(memory.totalPhys, 8589934592LL);
    EXPECT_EQ(memory.usedPhys, 5368709120LL);

    client::CGetSystemTimeResponse time;
    ASSERT_EQ(client::CallGetSystemTime(Call(), time), SoapResult::kOk);
    // No interval has been set in this run, hence 0; the next test sets 5 and reads it back.
    EXPECT_EQ(time.updateInterval, 0);
    // A text such as 2024-02-29T13:04:05 has 19 characters, so a zone suffix or fractions of a
    // second would fail here.
    EXPECT_EQ(time.dateTime.size(), 19u) << time.dateTime;

    // The file is loaded as a document and its text taken from there, so the reply is compared
    // with that text and not with the raw bytes on disk.
    CXmlDocument file;
    ASSERT_TRUE(file.LoadFile(m_runtime.Folder() / "project.zvp"));
    client::CGetConfigFileResponse config;
    ASSERT_EQ(client::CallGetConfigFile(Call(), config), SoapResult::kOk);
    EXPECT_EQ(config.projectText, file.GetText());
}

TEST_F(ClientRunTimeTest, ChangingCallsReachTheHostAndSetCommandZeroEndsTheRunTime) {
    // The host is expected to record the same clock digits, 13:04:05, so the Z in the request must
    // not shift the hour. The date is a leap day, which a wrong calendar check would refuse.
    ASSERT_EQ(client::CallSetSystemTime(Call(), {5, "2024-02-29T13:04:05Z"}), SoapResult::kOk);
    client::CGetSystemTimeResponse time;
    ASSERT_EQ(client::CallGetSystemTime(Call(), time), SoapResult::kOk);
    EXPECT_EQ(time.updateInterval, 5);

    client::CSetNetWorkParameterRequest network;
    network.items = {{"Network1", "10.1.2.3", "255.255.0.0", "10.1.0.1"}};
    // The ready-made call aims at port 80, which is checked before the call is turned to the
    // test's runtime. Port and URL are changed together, because the server compares the port
    // named in an absolute URL with its own.
    client::SoapCall settings = client::NetworkSettingsCall("127.0.0.1");
    EXPECT_EQ(settings.destination.port, 80);
    EXPECT_EQ(settings.url, "http://127.0.0.1/soap");
    settings.destination.port = static_cast<uint16_t>(m_webPort);
    settings.url = Url();
    ASSERT_EQ(client::CallSetNetWorkParameter(settings, network), SoapResult::kOk);
    // The reply does not prove that the host action has been recorded, so the file is polled. The
    // comparison then covers the order too, and a third action would fail it.
    ASSERT_TRUE(WaitUntil([&] { return HostActions().size() >= 2; }, 10s));
    const std::vector<std::string> expected = {"SetLocalTime 2024-02-29 13:04:05",
                                               "SetIPAddress 10.1.2.3 255.255.0.0 10.1.0.1"};
    EXPECT_EQ(HostActions(), expected);

    // Command 0 must lead to a normal exit, not just a closed port. The call after it fails to
    // connect because nothing listens there any more.
    ASSERT_EQ(client::CallSetCommand(Call(), {"Velmora", 0}), SoapResult::kOk);
    const int status = m_runtime.WaitForExit(20s);
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << m_runtime.Output();
    EXPECT_EQ(client::CallGetSystemTime(Call(), time), SoapResult::kConnectFailed);
}

// Frames after the id given, the next id being the last received plus one.
std::vector<client::CAlarmRecord> FramesAfter(const client::SoapCall& call, bool serverFrames, long long& nextId) {
    // A failed call and an empty list look the same to the caller and leave the id as it was, so
    // the next poll asks for the same frames again. With a last record of id 7 the next call asks
    // from 8.
    client::CFrameListResponse response;
    if (client::CallGetFrameList(call, {serverFrames, static_cast<int>(nextId)}, response) != SoapResult::kOk) {
        return {};
    }
    if (!response.records.empty()) nextId = TextToInteger(response.records.back().actorId) + 1;
    return response.records;
}

TEST_F(ClientRunTimeTest, FrameListsGiveDriverAndServerFramesNewerThanTheLastReceived) {
    // A value read from the device means that request and reply frames have already passed.
    ASSERT_TRUE(WaitForValue(kDeviceTag, "123")) << m_runtime.Output();
    long long nextDriverId = 0;
    std::vector<client::CAlarmRecord> first;
    ASSERT_TRUE(WaitUntil([&] { return !(first = FramesAfter(Call(), false, nextDriverId)).empty(); }, 10s));
    for (const client::CAlarmRecord& record : first) {
        EXPECT_TRUE(record.source == "P.C.D.(TX) " || record.source == "P.C.D.(RX) ") << record.source;
        EXPECT_FALSE(record.message.empty());
        EXPECT_EQ(record.activeTime.find('T'), std::string::npos);
    }
    // The id is kept here because the polls below move nextDriverId on. If the first list ended at
    // 7, this is 8 and the later list may not begin below it.
    const long long firstNext = nextDriverId;
    std::vector<client::CAlarmRecord> later;
    ASSERT_TRUE(WaitUntil([&] { return !(later = FramesAfter(Call(), false, nextDriverId)).empty(); }, 10s));
    EXPECT_GE(TextToInteger(later.front().actorId), firstNext) << "no frame comes twice";

    CModbusMaster master(m_serverPort);
    ASSERT_TRUE(master.Connect());
    // Server frames come from a master's traffic, so one read is made to cause a request and a
    // reply.
    ASSERT_TRUE(master.ReadRegister(kMemModbusAddr));
    // The request's frame can be listed before its reply's: a list holds what came since the last one.
    long long nextServerId = 0;
    std::vector<client::CAlarmRecord> server;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Lists are appended, since a call moves the id past the frames it returned and they
            // are not listed again.
            const std::vector<client::CAlarmRecord> newer = FramesAfter(Call(), true, nextServerId);
            server.insert(server.end(), newer.begin(), newer.end());
            return server.size() >= 2;
        },
        10s));
    // A set ignores how many frames came and in which order. These sources carry no device name,
    // unlike the driver's "P.C.D.(RX) ".
    std::set<std::string> sources;
    for (const client::CAlarmRecord& record : server) sources.insert(record.source);
    EXPECT_EQ(sources, (std::set<std::string>{"(RX) ", "(TX) "}));
}

}  // namespace
}  // namespace velmora::testing
