// Every framing against a real Modbus peer on loopback: MBAP over TCP
// (libmodbus), RTU over a pty "serial line" (libmodbus), ASCII over TCP and
// MBAP over UDP (pymodbus).
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "framework/poll_device.h"
#include "support/libmodbus_peer.h"
#include "support/pty_pair.h"
#include "support/python_peer.h"
#include "support/tag_probe.h"

namespace velmora::drivers {
namespace {

using testing::CTagProbe;

// Passed to each transport the peers create, in milliseconds.
constexpr uint32_t kTimeoutMs = 300;
// Upper limit on polling after a restart; it is checked between polls, so a poll already under way
// can run past it.
constexpr auto kRecoveryDeadline = std::chrono::seconds(10);

// One peer: started, made silent (or stopped), and restarted.
class IPeer {
public:
    virtual ~IPeer() = default;
    virtual bool Start() = 0;
    // Call after Start: the TCP and UDP peers learn their port there, and the transport takes that
    // number when it is made.
    virtual std::unique_ptr<ITransport> MakeTransport() = 0;
    // Peers differ here: the RTU server keeps reading and drops requests, while the others are
    // taken down.
    virtual void GoSilent() = 0;
    // Must come back at the same port or pty path, because the test goes on using the transport it
    // made before the loss.
    virtual bool Restart() = 0;
};

class CTcpLibmodbus final : public IPeer {
public:
    bool Start() override {
        m_server = std::make_unique<testing::CLibmodbusTcpServer>();
        // The first call passes 0, so the system picks a free port, which is then stored. A later
        // call passes that stored port and the server returns where the client expects it.
        return m_server->Start(m_port) && (m_port = m_server->Port()) != 0;
    }
    std::unique_ptr<ITransport> MakeTransport() override { return MakeTcpTransport({"127.0.0.1", m_port, kTimeoutMs}); }
    void GoSilent() override { m_server.reset(); }
    bool Restart() override { return Start(); }

private:
    std::unique_ptr<testing::CLibmodbusTcpServer> m_server;
    uint16_t m_port = 0;
};

class CRtuOverPty final : public IPeer {
public:
    bool Start() override {
        m_server = std::make_unique<testing::CLibmodbusRtuServer>();
        return m_pty.IsOpen() && m_server->Start(m_pty.Master());
    }
    std::unique_ptr<ITransport> MakeTransport() override {
        return MakeSerialTransport({m_pty.SlavePath(), 115200, 8, 0, 0, 0, kTimeoutMs});
    }
    void GoSilent() override { m_server->SetSilent(true); }
    // The new server begins with its silent flag clear and with fresh registers, on the same pty.
    bool Restart() override {
        m_server.reset();
        return Start();
    }

private:
    // Declared before the server so that it is destroyed after it; the server thread has then
    // ended before the master descriptor closes.
    testing::CPtyPair m_pty;
    std::unique_ptr<testing::CLibmodbusRtuServer> m_server;
};

class CPymodbus final : public IPeer {
public:
    CPymodbus(std::string transport, std::string framer) : m_transport(std::move(transport)), m_framer(std::move(framer)) {}
    bool Start() override {
        // Port 0 on the first start is replaced by the port the peer reports, so a restart asks
        // for that same port again.
        return m_peer.Start({"--transport", m_transport, "--framer", m_framer, "--port", std::to_string(m_port)}) &&
               (m_port = m_peer.Port()) != 0;
    }
    std::unique_ptr<ITransport> MakeTransport() override {
        const NetworkSettings settings{"127.0.0.1", m_port, kTimeoutMs};
        // Anything other than "tcp" gets the UDP transport; the framer string goes to the peer
        // process only.
        return m_transport == "tcp" ? MakeTcpTransport(settings) : MakeUdpTransport(settings);
    }
    void GoSilent() override { m_peer.Stop(); }
    bool Restart() override { return Start(); }

private:
    std::string m_transport;
    std::string m_framer;
    testing::CPythonPeer m_peer;
    uint16_t m_port = 0;
};

// One row of the parameter table. The factory delays building the peer until its own test runs, so
// cases share no peer.
struct PeerCase {
    const char* name;
    PluginId plugin;
    std::function<std::unique_ptr<IPeer>()> make;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of a byte
// dump.
void PrintTo(const PeerCase& peer, std::ostream* out) { *out << peer.name; }

class RealPeer : public ::testing::TestWithParam<PeerCase> {};

TEST_P(RealPeer, PollsWritesLosesAndRecoversThePeer) {
    const PeerCase& param = GetParam();
    const CPluginProfile& profile = GetPluginProfile(param.plugin);
    auto peer = param.make();
    ASSERT_TRUE(peer->Start()) << param.name;

    CNotifySinks sinks;
    testing::InstallProbeSinks(sinks);
    // The framing comes from the plugin's profile, so each case pairs a driver profile with a peer
    // speaking the same framing.
    CChannelIo io(peer->MakeTransport(), MakeFraming(profile.framing, profile.revision.framing), profile.revision, sinks);
    CPollDevice device(io, 1, 0, 1, nullptr);
    device.SetWordPacketParameter(32, 120);
    // A deque builds the three probes in place and keeps their addresses stable for the pointers
    // given to AddTag.
    std::deque<CTagProbe> probes(3);
    device.AddTag(kAreaHoldingRegister, "11", kTypeWord, &probes[0]);
    device.AddTag(kAreaHoldingRegister, "21", kTypeDWord, &probes[1]);
    CPollTag* setpoint = device.AddTag(kAreaHoldingRegister, "31", kTypeWord, &probes[2]);
    ASSERT_NE(setpoint, nullptr);

    device.Poll();
    ASSERT_EQ(probes[0].Last().quality, kQualityGood) << param.name;
    // Tag "11" counts from 1, so it reads register offset 10, which starts out holding 10.
    EXPECT_EQ(probes[0].Last().value.value.word, 10);
    EXPECT_EQ(probes[1].Last().quality, kQualityGood);
    // The double word spans offsets 20 and 21 with the low word first: 21 * 65536 + 20 = 1376276.
    EXPECT_EQ(probes[1].Last().value.value.dword, (21u << 16) | 20u);

    TagValue value;
    value.type = kTypeWord;
    // Differs from the 30 that the register starts with, so reading it back proves the write took
    // effect.
    value.value.word = 4242;
    EXPECT_EQ(device.WriteValue(*setpoint, value), 1) << param.name;
    EXPECT_EQ(probes[2].Last().value.value.word, 4242);
    // Drops the notice from the write itself, so the next check rests on what the poll read.
    probes[2].Clear();
    device.Poll();
    EXPECT_EQ(probes[2].Last().value.value.word, 4242) << "the write reached the peer";

    peer->GoSilent();
    probes[0].Clear();
    // The loss need not be reported by the first failed poll; up to four are allowed, stopping at
    // the first notice.
    for (int poll = 0; poll < 4 && probes[0].Count() == 0; ++poll) device.Poll();
    ASSERT_EQ(probes[0].Count(), 1u) << param.name;
    EXPECT_EQ(probes[0].Last().quality, kQualityBad);
    EXPECT_EQ(probes[0].Last().value.value.word, 10) << "a failed read reports the last raw value";

    ASSERT_TRUE(peer->Restart()) << param.name;
    const auto deadline = std::chrono::steady_clock::now() + kRecoveryDeadline;
    // The probe still holds the bad quality from the loss, so the loop runs until a good read
    // replaces it or time runs out.
    do {
        device.Poll();
    } while (probes[0].Last().quality != kQualityGood && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(probes[0].Last().quality, kQualityGood) << param.name;
    EXPECT_EQ(probes[0].Last().value.value.word, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Framings, RealPeer,
    ::testing::Values(
        PeerCase{"MbapOverTcp", PluginId::kNetMbap, [] { return std::make_unique<CTcpLibmodbus>(); }},
        PeerCase{"RtuOverSerial", PluginId::kSerialFrame, [] { return std::make_unique<CRtuOverPty>(); }},
        PeerCase{"AsciiOverTcp", PluginId::kNetText, [] { return std::make_unique<CPymodbus>("tcp", "ascii"); }},
        PeerCase{"MbapOverUdp", PluginId::kDgramMbap, [] { return std::make_unique<CPymodbus>("udp", "socket"); }},
        PeerCase{"RtuOverUdp", PluginId::kDgramFrame, [] { return std::make_unique<CPymodbus>("udp", "rtu"); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::drivers
