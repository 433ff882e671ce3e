// Transports against scripted loopback peers written with plain sockets, and
// a pty pair for the serial line.
#include "framework/transport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "common/serial_line_rate.h"
#include "framework/checksum.h"
#include "support/pty_pair.h"

namespace velmora::drivers {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Completes a frame by appending the CRC, low byte first. {1, 3, 2, 0x12, 0x34} is unit 1,
// function 3, two data bytes and the register value 0x1234; the frame is then 7 bytes long.
Bytes RtuReply(std::initializer_list<uint8_t> body) {
    Bytes bytes(body);
    const uint16_t crc = Crc16(bytes);
    bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<uint8_t>(crc >> 8));
    return bytes;
}

// Unit 1, function 3, address 0, quantity 1, then the CRC 0x0A84 with its low byte first.
const Bytes kRequest = {1, 3, 0, 0, 0, 1, 0x84, 0x0A};

// Binds to loopback with port 0, so the system picks a free port, which getsockname then reads
// back into the reference. Tests can therefore run side by side without agreeing on ports.
int Listen(int type, uint16_t& port) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Only stream sockets listen; a datagram socket can receive as soon as it is bound.
    if (type == SOCK_STREAM) ::listen(fd, 4);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// A TCP peer that runs a script on each accepted connection, on its own thread.
class CScriptedTcpPeer {
public:
    using Script = std::function<void(int connection)>;
    // The listener is bound before the thread starts, so Port is valid and a client can connect as
    // soon as the constructor returns, even before the first accept.
    explicit CScriptedTcpPeer(std::vector<Script> scripts) : m_listener(Listen(SOCK_STREAM, m_port)) {
        m_thread = std::thread([this, scripts = std::move(scripts)] {
            // Connections are served one after another. A second one waits in the listen queue
            // until the script of the first returns, and after the last script none is accepted.
            for (const auto& script : scripts) {
                const int connection = ::accept(m_listener, nullptr, nullptr);
                if (connection < 0) return;
                script(connection);
                ::close(connection);
            }
        });
    }
    // Shutting the listener down wakes a blocked accept, which then fails and ends the thread; the
    // descriptor is closed only after the join, when the thread no longer uses it. A running
    // script is not woken by this, so scripts must end by themselves. The tests declare the
    // transport after the peer, so it is destroyed before this join.
    ~CScriptedTcpPeer() {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    uint16_t Port() const { return m_port; }

private:
    // Must stay declared before m_listener: Listen writes the port while m_listener is
    // initialized, and a later default initializer would set it back to 0.
    uint16_t m_port = 0;
    int m_listener;
    std::thread m_thread;
};

// Collects exactly this many bytes, since TCP may deliver a request in pieces. It returns early
// when the client closes or an error comes, and scripts use that: Receive(fd, 1) at their end
// holds the connection open until the client is gone.
void Receive(int fd, size_t bytes) {
    std::vector<uint8_t> buffer(bytes);
    size_t got = 0;
    while (got < bytes) {
        const ssize_t n = ::recv(fd, buffer.data() + got, bytes - got, 0);
        if (n <= 0) return;
        got += static_cast<size_t>(n);
    }
}

// Without MSG_NOSIGNAL, sending to a client that has already closed would raise SIGPIPE and end
// the whole test program.
void Send(int fd, const Bytes& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

// One step of a script that the other side waits for; a wait gives up after
// a few seconds so a failed test cannot hang.
class CStep {
public:
    // May be called once per step; setting the promise a second time throws.
    void Done() { m_done.set_value(); }
    bool Wait() { return m_ready.wait_for(5s) == std::future_status::ready; }

private:
    std::promise<void> m_done;
    // Takes its future from m_done, so it has to be declared after it.
    std::future<void> m_ready = m_done.get_future();
};

struct Exchange {
    FrameStatus status;
    Bytes reply;
};

Exchange Transact(ITransport& transport, const IFraming& framing) {
    CFrameBuffer reply;
    reply.Reset();
    const FrameStatus status = transport.Transact(kRequest, framing, reply);
    // The buffer is local, so the bytes are copied out before it goes.
    return {status, Bytes(reply.Bytes().begin(), reply.Bytes().end())};
}

// The first reply comes in two parts, 3 bytes and then the rest, and must be joined into one. The
// second request gets no reply until the transport has given up, so it must time out and leave the
// buffer empty.
TEST(TcpTransport, CompletesRepliesSplitWithinTheTimeOut) {
    const Bytes reply = RtuReply({1, 3, 2, 0x12, 0x34});
    CStep timedOut;
    CScriptedTcpPeer peer({[&](int fd) {
        Receive(fd, kRequest.size());
        Send(fd, Bytes(reply.begin(), reply.begin() + 3));
        // The pause is shorter than the 500 ms time-out of the transport, so the second part still
        // counts.
        std::this_thread::sleep_for(300ms);
        Send(fd, Bytes(reply.begin() + 3, reply.end()));
        Receive(fd, kRequest.size());
        // Waiting for the step, not for a fixed time, makes certain that the reply cannot arrive
        // before the time-out is reported.
        timedOut.Wait();
        Send(fd, reply);
        Receive(fd, 1);
    }});
    auto transport = MakeTcpTransport({"127.0.0.1", peer.Port(), 500});
    auto framing = MakeFraming(FrameKind::kRtu);
    ASSERT_TRUE(transport->EnsureOpen());
    const auto split = Transact(*transport, *framing);
    EXPECT_EQ(split.status, FrameStatus::kGood);
    EXPECT_EQ(split.reply, reply);
    const auto late = Transact(*transport, *framing);
    timedOut.Done();
    EXPECT_EQ(late.status, FrameStatus::kTimedOut);
    EXPECT_TRUE(late.reply.empty());
}

// The stale reply is a well-formed answer to the same request, so its content cannot give it away:
// it has to be dropped before the next request is sent. The peer has a single script, so both
// requests must use the same connection; DiscardLateReply is not called here.
TEST(TcpTransport, DiscardsALateReplyBeforeTheNextRequest) {
    const Bytes stale = RtuReply({1, 3, 2, 0xDE, 0xAD});
    const Bytes fresh = RtuReply({1, 3, 2, 0x00, 0x07});
    CStep timedOut;
    CStep staleSent;
    CScriptedTcpPeer peer({[&](int fd) {
        Receive(fd, kRequest.size());
        timedOut.Wait();
        Send(fd, stale);
        staleSent.Done();
        Receive(fd, kRequest.size());
        Send(fd, fresh);
        Receive(fd, 1);
    }});
    auto transport = MakeTcpTransport({"127.0.0.1", peer.Port(), 200});
    auto framing = MakeFraming(FrameKind::kRtu);
    ASSERT_TRUE(transport->EnsureOpen());
    EXPECT_EQ(Transact(*transport, *framing).status, FrameStatus::kTimedOut);
    // Lets the peer send the stale reply only now that the first transaction is over.
    timedOut.Done();
    ASSERT_TRUE(staleSent.Wait());  // the stale reply is waiting in the socket now
    const auto next = Transact(*transport, *framing);
    EXPECT_EQ(next.status, FrameStatus::kGood);
    EXPECT_EQ(next.reply, fresh);
}

// After a failed transaction the wait-out reports how late the reply it
// dropped came, and the connection is given up: the next request goes out on
// a new one, where only its own reply arrives.
TEST(TcpTransport, AFailedTransactionEndsItsConnection) {
    // Both replies fit the request equally well; only the register value, 0xDEAD or 7, tells the
    // test which one was taken.
    const Bytes stale = RtuReply({1, 3, 2, 0xDE, 0xAD});
    const Bytes fresh = RtuReply({1, 3, 2, 0x00, 0x07});
    CStep timedOut;
    CStep finished;
    CScriptedTcpPeer peer({[&](int fd) {
                               Receive(fd, kRequest.size());
                               timedOut.Wait();
                               Send(fd, stale);
                               // A request on this connection is left unanswered.
                               uint8_t byte = 0;
                               // Zero means the client closed, and the peer goes on to accept the
                               // second connection. A byte would be a request on the old
                               // connection; the script then holds it unanswered until the test
                               // has its result, and the test fails with a time-out.
                               if (::recv(fd, &byte, 1, 0) > 0) finished.Wait();
                           },
                           [&](int fd) {
                               Receive(fd, kRequest.size());
                               Send(fd, fresh);
                               Receive(fd, 1);
                           }});
    constexpr uint32_t kTimeoutMs = 200;
    auto transport = MakeTcpTransport({"127.0.0.1", peer.Port(), kTimeoutMs});
    auto framing = MakeFraming(FrameKind::kRtu);
    ASSERT_TRUE(transport->EnsureOpen());
    EXPECT_EQ(Transact(*transport, *framing).status, FrameStatus::kTimedOut);
    timedOut.Done();
    const auto late = transport->DiscardLateReply();
    ASSERT_TRUE(late.has_value());
    // The stale reply leaves the peer only after the 200 ms time-out. A count of at least 200
    // shows that the delay includes the time-out already spent, not just the wait inside
    // DiscardLateReply.
    EXPECT_GE(late->count(), kTimeoutMs);
    const auto next = Transact(*transport, *framing);
    finished.Done();
    EXPECT_EQ(next.status, FrameStatus::kGood);
    EXPECT_EQ(next.reply, fresh);
}

// UDP has no connection to give up, so a new local port takes its place: whatever is still on its
// way to the old port can no longer reach the transport. The peer notes the source address of both
// requests to compare their ports.
TEST(UdpTransport, AFailedTransactionMovesToANewLocalPort) {
    const Bytes stale = RtuReply({1, 3, 2, 0xDE, 0xAD});
    const Bytes fresh = RtuReply({1, 3, 2, 0x00, 0x07});
    uint16_t port = 0;
    const int device = Listen(SOCK_DGRAM, port);
    const timeval bound{5, 0};  // a failed test cannot hang the peer
    ::setsockopt(device, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    CStep timedOut;
    sockaddr_in first{};
    sockaddr_in second{};
    std::thread peer([&] {
        uint8_t request[64];
        socklen_t length = sizeof first;
        ::recvfrom(device, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&first), &length);
        timedOut.Wait();
        const auto sendTo = [&](const Bytes& bytes, const sockaddr_in& to) {
            ::sendto(device, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        };
        // This one arrives during DiscardLateReply, which reports its delay.
        sendTo(stale, first);
        length = sizeof second;
        ::recvfrom(device, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&second), &length);
        // Sent ahead of the fresh reply on purpose: a transport still on the first port would
        // receive this one first and take it as the answer.
        sendTo(stale, first);  // later still, to where the first request came from
        sendTo(fresh, second);
    });
    constexpr uint32_t kTimeoutMs = 200;
    auto transport = MakeUdpTransport({"127.0.0.1", port, kTimeoutMs});
    auto framing = MakeFraming(FrameKind::kRtu);
    // Not an ASSERT, which would return while the peer thread is still joinable, and destroying
    // such a thread ends the program.
    EXPECT_TRUE(transport->EnsureOpen());
    EXPECT_EQ(Transact(*transport, *framing).status, FrameStatus::kTimedOut);
    timedOut.Done();
    const auto late = transport->DiscardLateReply();
    const auto next = Transact(*transport, *framing);
    // Joined before the checks, because the thread writes first and second, and an ASSERT may
    // leave the function.
    peer.join();
    ::close(device);
    ASSERT_TRUE(late.has_value());
    EXPECT_GE(late->count(), kTimeoutMs);
    EXPECT_NE(first.sin_port, second.sin_port);
    EXPECT_EQ(next.status, FrameStatus::kGood);
    EXPECT_EQ(next.reply, fresh);
}

// The reply never becomes complete, so the transport reads on until its buffer can take no more.
// That must come out as an error, not as a time-out.
TEST(TcpTransport, RefusesRepliesBeyondTheBuffer) {
    CScriptedTcpPeer peer({[&](int fd) {
        Receive(fd, kRequest.size());
        Bytes flood(1100, 0);
        // Byte 1 of an RTU frame is the function code.
        flood[1] = 8;  // a function code that never completes
        Send(fd, flood);
        Receive(fd, 1);
    }});
    auto transport = MakeTcpTransport({"127.0.0.1", peer.Port(), 500});
    ASSERT_TRUE(transport->EnsureOpen());
    EXPECT_EQ(Transact(*transport, *MakeFraming(FrameKind::kRtu)).status, FrameStatus::kError);
}

// A peer that closes after its reply: the next request goes out on a new
// connection, whether the close is seen before the request is sent or the
// close crosses the request, which the peer leaves unread.
TEST(TcpTransport, ReconnectsWithoutAFailureAfterThePeerClosed) {
    const Bytes reply = RtuReply({1, 3, 2, 0, 1});
    const auto answerOnce = [&](int fd) {
        Receive(fd, kRequest.size());
        Send(fd, reply);
    };
    // Takes the second request as well but returns without answering, so the connection closes
    // while the client waits for its reply.
    const auto answerOnceAndDropTheNext = [&](int fd) {
        answerOnce(fd);
        Receive(fd, kRequest.size());
    };
    struct Case {
        const char* name;
        std::function<void(int)> first;
        // Tells whether the test waits for the close before it sends the second request.
        bool closedBeforeTheRequest;
    };
    const Case cases[] = {{"closed before the request", answerOnce, true},
                          {"closed across the request", answerOnceAndDropTheNext, false}};
    for (const Case& c : cases) {
        // Declared before the peer, so it outlives the peer's thread, which sets it.
        std::promise<void> closed;
        // The first connection runs the script of the case, and the second answers once. The
        // second request can only succeed there, so in the crossing case it has to be sent again.
        CScriptedTcpPeer peer({[&](int fd) {
                                   c.first(fd);
                                   ::shutdown(fd, SHUT_RDWR);
                                   closed.set_value();
                               },
                               answerOnce});
        auto transport = MakeTcpTransport({"127.0.0.1", peer.Port(), 500});
        auto framing = MakeFraming(FrameKind::kRtu);
        ASSERT_TRUE(transport->EnsureOpen()) << c.name;
        EXPECT_EQ(Transact(*transport, *framing).status, FrameStatus::kGood) << c.name;
        // Waiting in the other case would hang: there the peer closes only after it has received
        // the second request, which is sent below.
        if (c.closedBeforeTheRequest) closed.get_future().wait();
        EXPECT_EQ(Transact(*transport, *framing).status, FrameStatus::kGood) << c.name;
    }
}

TEST(TcpTransport, ConnectFailsFastWhenNobodyListens) {
    // Opening a listener and closing it at once yields a port that was free a moment ago and where
    // nobody listens now.
    uint16_t port = 0;
    ::close(Listen(SOCK_STREAM, port));
    auto transport = MakeTcpTransport({"127.0.0.1", port, 500});
    EXPECT_FALSE(transport->EnsureOpen());
    // A malformed address fails in EnsureOpen as well; the factory still returns a transport.
    EXPECT_FALSE(MakeTcpTransport({"not an address", port, 500})->EnsureOpen());
}

TEST(TcpTransport, InterruptCutsAWaitShort) {
    // Waits for one byte more than the request has, so it never answers and keeps the connection
    // open until the client closes.
    CScriptedTcpPeer peer({[&](int fd) { Receive(fd, kRequest.size() + 1); }});
    // The time-out of 5 s lies well above the 3 s limit checked below, so only the interrupt after
    // about 100 ms can end the wait in time.
    auto transport = MakeTcpTransport({"127.0.0.1", peer.Port(), 5000});
    ASSERT_TRUE(transport->EnsureOpen());
    std::thread stopper([&] {
        std::this_thread::sleep_for(100ms);
        transport->Interrupt();
    });
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(Transact(*transport, *MakeFraming(FrameKind::kRtu)).status, FrameStatus::kTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 3s);
    stopper.join();
    // An interrupt stays in force after the wait it cut short: opening is refused until Resume.
    EXPECT_FALSE(transport->EnsureOpen());
    transport->Resume();
    EXPECT_TRUE(transport->EnsureOpen());
    transport->Close();
}

// A second socket sends a correct reply from a port that is not the device's, and the transport
// must time out as if nothing had come. Then the device's own late reply must not be taken for the
// answer to the next request.
TEST(UdpTransport, TakesRepliesOnlyFromTheDevice) {
    uint16_t port = 0;
    const int device = Listen(SOCK_DGRAM, port);
    uint16_t otherPort = 0;
    const int stranger = Listen(SOCK_DGRAM, otherPort);
    const Bytes stale = RtuReply({1, 3, 2, 0xDE, 0xAD});
    // The stranger sends these same bytes first, so nothing but the sender's address can rule them
    // out.
    const Bytes fresh = RtuReply({1, 3, 2, 0, 9});
    CStep timedOut;
    CStep staleSent;
    std::thread peer([&] {
        uint8_t buffer[64];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ::recvfrom(device, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        ::sendto(stranger, fresh.data(), fresh.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
        timedOut.Wait();  // a late reply
        ::sendto(device, stale.data(), stale.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
        staleSent.Done();
        ::recvfrom(device, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        ::sendto(device, fresh.data(), fresh.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    });
    auto transport = MakeUdpTransport({"127.0.0.1", port, 200});
    auto framing = MakeFraming(FrameKind::kRtu);
    ASSERT_TRUE(transport->EnsureOpen());
    EXPECT_EQ(Transact(*transport, *framing).status, FrameStatus::kTimedOut);
    timedOut.Done();
    // Once this step is done the stale datagram has been sent, before the second request goes out.
    EXPECT_TRUE(staleSent.Wait());
    const auto next = Transact(*transport, *framing);
    EXPECT_EQ(next.status, FrameStatus::kGood);
    EXPECT_EQ(next.reply, fresh);
    peer.join();
    ::close(device);
    ::close(stranger);
}

// A stop ends the wait for a late reply at once, however long the time-out:
// the loop returns on the wake signal instead of waiting on.
TEST(Transports, InterruptEndsTheWaitForALateReply) {
    // Never answers; it only holds the connection until the client closes it.
    CScriptedTcpPeer tcpPeer({[](int fd) { Receive(fd, 1); }});
    uint16_t udpPort = 0;
    const int udpDevice = Listen(SOCK_DGRAM, udpPort);
    testing::CPtyPair pty;
    ASSERT_TRUE(pty.IsOpen());
    // Without the interrupt each wait could last up to a minute; the limit below is half of that,
    // 30 s.
    constexpr uint32_t kTimeoutMs = 60000;
    const std::pair<const char*, std::unique_ptr<ITransport>> cases[] = {
        {"tcp", MakeTcpTransport({"127.0.0.1", tcpPeer.Port(), kTimeoutMs})},
        {"udp", MakeUdpTransport({"127.0.0.1", udpPort, kTimeoutMs})},
        {"serial", MakeSerialTransport({pty.SlavePath(), 115200, 8, 0, 0, 0, kTimeoutMs})},
    };
    for (const auto& [name, transport] : cases) {
        ASSERT_TRUE(transport->EnsureOpen()) << name;
        // Comes before the wait, so the wake signal is already pending when DiscardLateReply
        // starts and no second thread is needed.
        transport->Interrupt();
        const auto begin = std::chrono::steady_clock::now();
        transport->DiscardLateReply();
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(kTimeoutMs / 2)) << name;
        transport->Resume();
        transport->Close();
    }
    ::close(udpDevice);
}

TEST(SerialTransport, SilenceFollowsTheBaudRate) {
    // The pairs match the time of about 100 bits on the line: 100000 / 9600 is 10.4, giving 10 ms,
    // and 100000 / 300 is 333.3, giving 333. At 115200 it is 0.87 and the result is still 1 ms,
    // while a rate of 0 gives 0.
    const std::pair<uint32_t, uint32_t> cases[] = {{9600, 10}, {115200, 1}, {19200, 5}, {1200, 83}, {300, 333}, {0, 0}};
    for (const auto& [baud, ms] : cases) EXPECT_EQ(SerialSilenceMs(baud), ms) << baud;
}

TEST(SerialTransport, PurgesLeftoversAndOpensAPortOnceItAppears) {
    testing::CPtyPair pty;
    ASSERT_TRUE(pty.IsOpen());
    // The process id keeps runs at the same time from sharing a link.
    const auto link = std::filesystem::temp_directory_path() / ("velmora-tty-" + std::to_string(::getpid()));
    // Clears a link left by an earlier run, so the first open below finds nothing.
    std::filesystem::remove(link);
    auto transport = MakeSerialTransport({link.string(), 115200, 8, 0, 2, 0, 300});
    EXPECT_FALSE(transport->EnsureOpen());
    // The same transport object must now open the port, so a failed attempt may not rule out later
    // ones.
    std::filesystem::create_symlink(pty.SlavePath(), link);
    ASSERT_TRUE(transport->EnsureOpen());

    const Bytes stale = RtuReply({1, 3, 2, 0xDE, 0xAD});
    const Bytes fresh = RtuReply({1, 3, 2, 0, 5});
    // What is written to the master end arrives as input on the slave end, which the transport has
    // open.
    ASSERT_EQ(::write(pty.Master(), stale.data(), stale.size()), static_cast<ssize_t>(stale.size()));
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The stale bytes have to be pending before the request goes out; otherwise they could arrive
    // after the purge and be read as the reply.
    while (pty.SlavePending() < stale.size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(pty.SlavePending(), stale.size()) << "the stale reply waits on the line";
    std::thread peer([&] {
        uint8_t buffer[64];
        size_t got = 0;
        while (got < kRequest.size()) {
            // Each read starts at the front of the buffer again, because only the number of bytes
            // matters and not what they are.
            const ssize_t n = ::read(pty.Master(), buffer, sizeof buffer);
            if (n <= 0) return;
            got += static_cast<size_t>(n);
        }
        [[maybe_unused]] auto written = ::write(pty.Master(), fresh.data(), fresh.size());
    });
    const auto next = Transact(*transport, *MakeFraming(FrameKind::kRtu));
    peer.join();
    EXPECT_EQ(next.status, FrameStatus::kGood);
    EXPECT_EQ(next.reply, fresh);
    transport->Close();
    std::filesystem::remove(link);
}

TEST(SerialTransport, RunsAtRatesWithoutATermiosConstant) {
    testing::CPtyPair pty;
    ASSERT_TRUE(pty.IsOpen());
    // 56000 has no B constant in termios, so the rate must be set as a plain number.
    auto transport = MakeSerialTransport({pty.SlavePath(), 56000, 8, 0, 0, 0, 300});
    ASSERT_TRUE(transport->EnsureOpen());
    // Reads the rate back through the master end, so it checks what the line was really given and
    // not what the transport reports.
    EXPECT_EQ(SerialLineRate(pty.Master()), 56000u);
    transport->Close();
}

TEST(SerialTransport, RefusesSettingsTheLineCannotTake) {
    testing::CPtyPair pty;
    ASSERT_TRUE(pty.IsOpen());
    // Each with the reason it gives for the log.
    const std::pair<SerialSettings, const char*> cases[] = {
        {{pty.SlavePath(), 0, 8, 0, 0, 0, 300}, "refuses the line settings"},
        {{pty.SlavePath(), 9600, 9, 0, 0, 0, 300}, "refuses the line settings"},
        {{"COM", 9600, 8, 0, 0, 0, 300}, "names no device"},
    };
    // Making the transport succeeds even with such settings; the refusal comes from EnsureOpen,
    // and OpenError then holds the reason.
    for (const auto& [settings, reason] : cases) {
        auto transport = MakeSerialTransport(settings);
        EXPECT_FALSE(transport->EnsureOpen()) << settings.baudRate << " " << settings.dataBits;
        EXPECT_NE(transport->OpenError().find(reason), std::string::npos) << transport->OpenError();
    }
}

}  // namespace
}  // namespace velmora::drivers
