// A whole upload against a gateway peer on loopback: the firmware handshake
// over HTTP, then the datagrams and the acknowledgements the peer sends.
#include "upload/project_upload.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "support/scripted_http_server.h"
#include "support/udp_gateway_peer.h"
#include "upload/md5_digest.h"

namespace velmora::client {
namespace {

using namespace std::chrono_literals;
using testing::AckOf;
using testing::CScriptedHttpServer;
using testing::CUdpGatewayPeer;
using testing::PeerAck;

// For uploads that send nothing.
constexpr auto kShortWait = 300ms;

// The name and version go into the XML attributes unescaped, so callers must pass text without
// quotes, ampersands or angle brackets.
std::string FirmwareReply(const std::string& name, const std::string& version) {
    return testing::OkReply(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soap:Envelope><soap:Body><GetFirmWareInfoResponse>"
        "<GetFirmWareInfoResult Name=\"" + name + "\" Version=\"" + version +
        "\"/></GetFirmWareInfoResponse></soap:Body></soap:Envelope>");
}

// A port nobody listens on.
uint16_t ClosedPort() {
    // The server serves only to obtain a port number. It is destroyed on return, and a connection
    // to that port then finds no listener.
    CScriptedHttpServer gone(testing::ScriptedReply{});
    return static_cast<uint16_t>(gone.Port());
}

// Passes the socket's datagrams on to the upload.
class CForwarder : public IUdpReceiver {
public:
    // Not owned, and used without a null check, so it must be set before Run can deliver a
    // datagram.
    CProjectUpload* upload = nullptr;
    void OnUdpReceive(std::string_view datagram, uint32_t sender) override { upload->OnDatagram(datagram, sender); }
};

// Runs one upload from start to end. The settings take the web port before the UDP port, the
// reverse of the parameters here; both are uint16_t, so the compiler would not notice a swap. The
// forwarder is needed because Run takes the receiver as an argument, while the acknowledgements
// have to come back to the same upload object through OnDatagram.
UploadOutcome Upload(const std::string& text, int tags, uint16_t udpPort, uint16_t webPort,
                     std::chrono::milliseconds wait = 5000ms, const std::string& address = "127.0.0.1") {
    CProjectUpload upload({address, webPort, udpPort, wait});
    CForwarder forwarder;
    forwarder.upload = &upload;
    return upload.Run(text, tags, forwarder);
}

// Returns at least the requested number of bytes, since it adds whole tags until the size is
// reached. Each tag is named after the offset at which it starts, so no two are alike and a lost,
// repeated or swapped packet changes the reassembled text. The two-byte letter in the head makes
// sure that lengths are counted in bytes.
std::string ProjectText(std::size_t bytes) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KVZ Name=\"Pumpe \xC3\xBC\">";
    while (text.size() < bytes) text += "<Tag Name=\"T" + std::to_string(text.size()) + "\"/>";
    return text;
}

TEST(ProjectUpload, TheGatewayReassemblesTheWholeProjectAndItsDigestMatches) {
    CScriptedHttpServer firmware({{FirmwareReply("Velmora", "Harrier 1.2")}});
    CUdpGatewayPeer gateway;
    const std::string text = ProjectText(2600);
    // 2048 tags are exactly the limit for this firmware version, so the gate lets them pass. The
    // text of a little over 2600 bytes needs three data packets of at most 1018 bytes between
    // start and end.
    const UploadOutcome outcome = Upload(text, 2048, gateway.Port(), static_cast<uint16_t>(firmware.Port()));
    EXPECT_EQ(outcome.result, UploadResult::kUploaded);
    EXPECT_TRUE(outcome.handshake);
    EXPECT_EQ(outcome.tagLimit, 2048);
    EXPECT_EQ(outcome.acknowledged, outcome.packets);
    ASSERT_EQ(firmware.Requests().size(), 1u);
    EXPECT_NE(firmware.Requests()[0].find("GetFirmWareInfo"), std::string::npos);

    const testing::ReassembledUpload received = testing::Reassemble(gateway.Datagrams());
    ASSERT_TRUE(received.wellFormed);
    EXPECT_EQ(received.content, text);
    EXPECT_EQ(received.announcedLength, text.size());
    // The digest is computed from what the gateway received, so this checks what a receiver could
    // verify by itself.
    EXPECT_EQ(received.announcedDigest, Md5Of(received.content));
}

TEST(ProjectUpload, WithoutAFirmwareAnswerTheUploadGoesAheadUnchecked) {
    CUdpGatewayPeer gateway;
    // 5000 tags are over the limits the gate applies in the other tests. Without a firmware answer
    // no limit is known, and the count does not stop the upload.
    const UploadOutcome outcome = Upload("", 5000, gateway.Port(), ClosedPort());
    EXPECT_EQ(outcome.result, UploadResult::kUploaded);
    EXPECT_FALSE(outcome.handshake);
    EXPECT_FALSE(outcome.tagLimit);
    EXPECT_EQ(gateway.Datagrams().size(), 2u) << "start and end only";
}

TEST(ProjectUpload, OnlyTheAcknowledgementOfThePacketJustSentFromTheGatewayCounts) {
    struct Case {
        const char* what;
        CUdpGatewayPeer::Script script;
        std::size_t acknowledged;
    };
    // Builds a script that acknowledges every packet properly except the second, whose answer
    // comes from the given function. The start packet thus always succeeds, and a refused answer
    // leaves exactly one packet acknowledged.
    const auto onSecond = [](std::function<std::vector<PeerAck>(const std::string&)> second) {
        return [second](const std::string& datagram, std::size_t index) {
            return index == 1 ? second(datagram) : std::vector{PeerAck{AckOf(datagram)}};
        };
    };
    // The length is given because the text contains zero bytes, at which a plain literal would
    // end. This is a valid acknowledgement of the start packet; since sequences need not match,
    // its kind is what rules it out for the second packet.
    const std::string startAck("\x01\x00\x00\x06", 4);
    const Case cases[] = {
        {"missing", onSecond([](const std::string&) { return std::vector<PeerAck>{}; }), 1},
        {"the previous packet's again", onSecond([&](const std::string&) { return std::vector{PeerAck{startAck}}; }), 1},
        {"from a foreign address", onSecond([](const std::string& d) { return std::vector{PeerAck{AckOf(d), true}}; }), 1},
        {"of another packet kind", onSecond([](const std::string& d) {
             std::string ack = AckOf(d);
             ack[0] = kPacketEnd;
             return std::vector{PeerAck{ack}};
         }), 1},
        {"without the mark", onSecond([](const std::string& d) {
             std::string ack = AckOf(d);
             ack[3] = 0x15;
             return std::vector{PeerAck{ack}};
         }), 1},
        {"three bytes", onSecond([](const std::string& d) { return std::vector{PeerAck{AckOf(d).substr(0, 3)}}; }), 1},
        {"first packet unanswered", [](const std::string&, std::size_t) { return std::vector<PeerAck>{}; }, 0},
    };
    // Each upload ends on its wait for the missing acknowledgement: they wait side by side,
    // as long as the tool waits, so that the acknowledgements that do come are in time.
    const std::string text = ProjectText(3000);
    std::vector<std::unique_ptr<CUdpGatewayPeer>> gateways;
    std::vector<UploadOutcome> outcomes(std::size(cases));
    std::vector<std::thread> uploads;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        gateways.push_back(std::make_unique<CUdpGatewayPeer>(cases[i].script));
        uploads.emplace_back([&, i] { outcomes[i] = Upload(text, 1, gateways[i]->Port(), ClosedPort()); });
    }
    // The outcomes are read only after every upload has finished.
    for (std::thread& upload : uploads) upload.join();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(outcomes[i].result, UploadResult::kNotAcknowledged) << c.what;
        EXPECT_EQ(outcomes[i].acknowledged, c.acknowledged) << c.what;
        // An upload can return before the peer's thread has stored the last datagram, so the count
        // is checked only after the expected number has arrived: those acknowledged plus the one
        // left without a valid answer.
        ASSERT_TRUE(gateways[i]->WaitForDatagrams(c.acknowledged + 1, 10s)) << c.what;
        // The text makes five packets: start, three of data and end. Two datagrams, or one when
        // the start goes unanswered, show that the upload neither repeated a packet nor went on to
        // the next.
        EXPECT_EQ(gateways[i]->Datagrams().size(), c.acknowledged + 1) << c.what << ": nothing sent again or after";
    }
}

TEST(ProjectUpload, AnAcknowledgementNeedNotEchoTheSequence) {
    // Returns the kind of each packet but always sequence 0, although the data packets count up
    // from 1. The upload has to accept this, so an acknowledgement is matched by its kind and not
    // by its sequence.
    CUdpGatewayPeer gateway([](const std::string& datagram, std::size_t) {
        return std::vector{PeerAck{std::string{datagram[0], '\0', '\0', '\x06'}}};
    });
    const std::string text = ProjectText(3000);
    const UploadOutcome outcome = Upload(text, 1, gateway.Port(), ClosedPort());
    EXPECT_EQ(outcome.result, UploadResult::kUploaded);
    EXPECT_EQ(outcome.acknowledged, outcome.packets);
    EXPECT_EQ(testing::Reassemble(gateway.Datagrams()).content, text);
}

TEST(ProjectUpload, DuplicateAcknowledgementsDoNotDisturbTheNextPackets) {
    // Each packet gets two valid answers and one from a foreign address. A spare answer can arrive
    // when the next packet is already out, and the text must still come through whole and in
    // order.
    CUdpGatewayPeer gateway([](const std::string& datagram, std::size_t) {
        return std::vector{PeerAck{AckOf(datagram)}, PeerAck{AckOf(datagram)}, PeerAck{AckOf(datagram), true}};
    });
    const std::string text = ProjectText(5000);
    const UploadOutcome outcome = Upload(text, 1, gateway.Port(), ClosedPort());
    EXPECT_EQ(outcome.result, UploadResult::kUploaded);
    EXPECT_EQ(testing::Reassemble(gateway.Datagrams()).content, text);
}

TEST(ProjectUpload, TheFirmwareGateStopsBeforeAnyDatagram) {
    struct Case {
        const char* name;
        const char* version;
        int tags;
        UploadResult result;
        int limit;
    };
    // The limits are inclusive: 512 tags pass where 513 are refused, and likewise 1024 and 1025. A
    // foreign name is refused even with a single tag, but the outcome still reports the limit that
    // follows from the version.
    const Case cases[] = {
        {"Velmora", "Kestrel 3", 513, UploadResult::kTooManyTags, 512},
        {"Velmora", "Kestrel 3", 512, UploadResult::kUploaded, 512},
        {"Merlin-MultiDev", "Unicode", 1025, UploadResult::kTooManyTags, 1024},
        {"Merlin-MultiDev", "Unicode", 1024, UploadResult::kUploaded, 1024},
        {"Other Device", "Harrier", 1, UploadResult::kForeignFirmware, 2048},
        {"", "", 1, UploadResult::kForeignFirmware, 2048},
    };
    for (const Case& c : cases) {
        CScriptedHttpServer firmware({{FirmwareReply(c.name, c.version)}});
        CUdpGatewayPeer gateway;
        const UploadOutcome outcome =
            Upload(ProjectText(100), c.tags, gateway.Port(), static_cast<uint16_t>(firmware.Port()));
        EXPECT_EQ(outcome.result, c.result) << c.name << c.version << c.tags;
        EXPECT_EQ(outcome.tagLimit, c.limit);
        EXPECT_EQ(outcome.firmwareName, c.name);
        // Datagrams() returns only when nothing is left unread in the socket, so an empty list
        // means that the gateway got no packet at all.
        EXPECT_EQ(gateway.Datagrams().empty(), c.result != UploadResult::kUploaded);
    }
}

TEST(ProjectUpload, AMalformedAddressSendsNothing) {
    // Too few parts, a part over 255, too many parts, a host name and a sign: an address must be
    // exactly four numbers from 0 to 255.
    for (const char* address : {"", "192.168.1", "1.2.3.256", "1.2.3.4.5", "gateway", "-1.2.3.4"}) {
        // Unlike in the other tests, the upload port is not that of a local peer, so the address
        // check has to stop the run before a packet is made.
        CProjectUpload upload({address, ClosedPort(), kUploadPort, kShortWait});
        EXPECT_FALSE(upload.TargetAddress()) << address;
        CForwarder forwarder;
        forwarder.upload = &upload;
        const UploadOutcome outcome = upload.Run("<KVZ/>", 1, forwarder);
        EXPECT_EQ(outcome.result, UploadResult::kBadAddress) << address;
        EXPECT_EQ(outcome.packets, 0u);
    }
}

}  // namespace
}  // namespace velmora::client
