/*
 * Supplies the tests with recorded notifications, a library reset after each test and peers that
 * send exact bytes. The library's callbacks append events to one process-wide recorder under its
 * lock, and the tests read copies of them. The fixture installs these callbacks before a test;
 * afterwards it stops the servers first, then removes the devices and detaches the callbacks last.
 * The TCP client and the pty pairs share one read loop, which treats a quiet gap as the end of a
 * message. The null modem adds a thread that copies bytes between two pairs until its destructor
 * wakes it through a pipe.
 */
#include "slave_test_support.h"

#include "tcp_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

namespace slavekit_test {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0, because poll takes a negative time-out as a wait without end.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads what arrives on fd until max bytes, the time-out for the first byte, or
// a quiet gap after it.
Bytes ReadFrom(int fd, size_t max, milliseconds timeout, milliseconds gap) {
    Bytes bytes;
    const Clock::time_point deadline = Clock::now() + timeout;
    while (bytes.size() < max) {
        // The deadline covers only the first byte. After it each poll gets a fresh gap, so a
        // steady stream may run past the time-out until max is reached.
        const int wait = bytes.empty() ? MillisecondsLeft(deadline) : static_cast<int>(gap.count());
        pollfd entry{fd, POLLIN, 0};
        // A time-out, a poll error and a hang-up without data all end the loop, and the caller
        // gets what has arrived so far, possibly nothing.
        if (poll(&entry, 1, wait) <= 0 || !(entry.revents & POLLIN)) break;
        uint8_t chunk[4096];
        // Never takes more than max bytes in total; the rest stays on the descriptor for the next
        // call.
        const ssize_t got = read(fd, chunk, std::min(sizeof chunk, max - bytes.size()));
        if (got <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

}  // namespace

Recorder& Recorder::Get() {
    static Recorder recorder;
    return recorder;
}

void Recorder::Install() {
    EnableModbusNotify(&OnRead);
    EnableWriteNotifyEx(&OnWrite);
    EnableMessageNotify(&OnFrame);
}

void Recorder::Clear() {
    std::lock_guard lock(m_lock);
    m_reads.clear();
    m_writes.clear();
    m_frames.clear();
}

// Returns a copy that is made before the guard unlocks, so the caller can walk through it while
// servers go on reporting.
std::vector<ReadEvent> Recorder::Reads() {
    std::lock_guard lock(m_lock);
    return m_reads;
}

std::vector<WriteEvent> Recorder::Writes() {
    std::lock_guard lock(m_lock);
    return m_writes;
}

std::vector<FrameEvent> Recorder::Frames() {
    std::lock_guard lock(m_lock);
    return m_frames;
}

// Calls the predicate without holding m_lock, since predicates such as Frames().size() == 2 take
// that lock themselves and std::mutex is not recursive. The predicate is tried at least once, even
// with a time-out of 0.
bool Recorder::WaitUntil(const std::function<bool()>& ready, milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!ready()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

void Recorder::OnRead(SlaveDeviceHandle device, int area, int start, int count) {
    Recorder& self = Get();
    std::lock_guard lock(self.m_lock);
    self.m_reads.push_back({device, area, start, count});
}

void Recorder::OnWrite(SlaveDeviceHandle device, int area, int start, const uint16_t* values, int count) {
    Recorder& self = Get();
    std::lock_guard lock(self.m_lock);
    // Copies the values, so the event does not depend on the caller's array after the return.
    self.m_writes.push_back({device, area, start, std::vector<uint16_t>(values, values + count)});
}

void Recorder::OnFrame(int direction, const uint8_t* bytes, int length) {
    Recorder& self = Get();
    std::lock_guard lock(self.m_lock);
    self.m_frames.push_back({direction, Bytes(bytes, bytes + length)});
}

void SlaveKitTest::SetUp() {
    recorder.Clear();
    recorder.Install();
}

// The order matters: servers stop before their devices go, and the callbacks are detached last
// because stopping the TCP server can still produce a report. The stops run whether or not the
// test started that server.
void SlaveKitTest::TearDown() {
    StopTCPServer();
    // Puts back the two limits that a test may have changed, as they outlast a stop of the server.
    SetMaxTCPConnections(256);
    SetMaxTCPConnectionsPerAddress(0);
    StopRTUServer1();
    StopRTUServer2();
    StopRTUServer3();
    StopRTUServer4();
    for (SlaveDeviceHandle device : m_devices) RemoveModbusDevice(device);
    EnableModbusNotify(nullptr);
    EnableWriteNotifyEx(nullptr);
    EnableMessageNotify(nullptr);
    EnableErrorReporter(nullptr);
}

SlaveDeviceHandle SlaveKitTest::AddDevice(int unitId) {
    SlaveDeviceHandle device = AddModbusDevice(unitId);
    // Lists a handle once, so that TearDown does not remove it twice if AddModbusDevice returns
    // one that is already known.
    if (std::find(m_devices.begin(), m_devices.end(), device) == m_devices.end()) m_devices.push_back(device);
    return device;
}

uint16_t SlaveKitTest::StartTcp() {
    const uint16_t port = StartTcpServerOnFreePort();
    // ADD_FAILURE rather than an ASSERT, which cannot be used in a function that returns a value.
    // The caller gets 0.
    if (port == 0) ADD_FAILURE() << "the TCP server found no free port";
    return port;
}

RawClient::RawClient(uint16_t port, const char* source) {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    // Binds only when a source is given; the port in from stays 0, so the kernel picks one.
    const bool bound = source == nullptr || (inet_pton(AF_INET, source, &from.sin_addr) == 1 &&
                                             bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (!bound || connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(m_fd);
        // A failed connect is no test failure here: it shows as Connected() == false, which some
        // tests expect.
        m_fd = -1;
    }
}

RawClient::~RawClient() {
    if (m_fd >= 0) close(m_fd);
}

void RawClient::Send(const Bytes& bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test process.
    ASSERT_EQ(send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

bool RawClient::TrySend(const Bytes& bytes) {
    return send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

Bytes RawClient::Receive(size_t max, milliseconds timeout) { return ReadFrom(m_fd, max, timeout, milliseconds(20)); }

// Reads and discards whatever still arrives, until recv reports the end of the stream or an error
// such as a reset. Silence up to the deadline gives false.
bool RawClient::WaitClosed(milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        pollfd entry{m_fd, POLLIN, 0};
        if (poll(&entry, 1, MillisecondsLeft(deadline)) <= 0) return false;
        uint8_t byte;
        const ssize_t got = recv(m_fd, &byte, 1, 0);
        if (got <= 0) return true;
    }
    return false;
}

PtyPair::PtyPair() {
    termios raw{};
    // Raw mode keeps the line discipline from echoing, translating or holding back bytes, which
    // would corrupt binary frames.
    cfmakeraw(&raw);
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed";
        return;
    }
    // The slave descriptor stays open beside the server's own. On Linux, reading the master fails
    // once no slave is open, so this keeps the line alive between two starts.
    m_slavePath = name;
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slave, F_SETFD, FD_CLOEXEC);
}

PtyPair::~PtyPair() {
    if (m_master >= 0) close(m_master);
    if (m_slave >= 0) close(m_slave);
}

void PtyPair::Send(const Bytes& bytes) {
    ASSERT_EQ(write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

Bytes PtyPair::Receive(size_t max, milliseconds timeout) { return ReadFrom(m_master, max, timeout, milliseconds(30)); }

Bytes PtyPair::ReceiveFrame(milliseconds timeout, milliseconds gap) { return ReadFrom(m_master, 4096, timeout, gap); }

NullModem::NullModem() {
    if (pipe2(m_wake, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    // Started last, when the pipe and both pairs that Relay polls exist.
    m_thread = std::thread([this] { Relay(); });
}

// Wake, join, then close: the pairs are destroyed only after this body, so the thread does not
// touch a closed descriptor. After a failed pipe there is neither a descriptor nor a thread, and
// each step is skipped.
NullModem::~NullModem() {
    if (m_wake[1] >= 0) (void)!write(m_wake[1], "x", 1);
    if (m_thread.joinable()) m_thread.join();
    for (int fd : m_wake) {
        if (fd >= 0) close(fd);
    }
}

void NullModem::Relay() {
    for (;;) {
        // Built anew in each round, so revents is 0 and an interrupted poll leaves no old events
        // to act on.
        pollfd entries[3] = {{m_a.MasterFd(), POLLIN, 0}, {m_b.MasterFd(), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(entries, 3, 1000) < 0 && errno != EINTR) return;
        if (entries[2].revents) return;
        for (int side = 0; side < 2; ++side) {
            if (!(entries[side].revents & POLLIN)) continue;
            uint8_t chunk[512];
            const ssize_t got = read(entries[side].fd, chunk, sizeof chunk);
            // Side 0 goes to entry 1 and side 1 to entry 0.
            if (got > 0) (void)!write(entries[1 - side].fd, chunk, static_cast<size_t>(got));
        }
    }
}

Bytes Repeat(uint8_t byte, size_t count) { return Bytes(count, byte); }

Bytes Concat(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Spaces are only for reading: "01 03" becomes the digits 0103 and then the bytes 1 and 3. A
// single digit left at the end is dropped.
Bytes Hex(const std::string& text) {
    Bytes bytes;
    std::string digits;
    for (char c : text) {
        if (c != ' ') digits += c;
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Computes the Modbus CRC bit by bit without the library's Crc16, so the servers' frames are
// checked against a second implementation.
Bytes WithCrc(Bytes frame) {
    uint16_t crc = 0xFFFF;
    for (uint8_t byte : frame) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    frame.push_back(static_cast<uint8_t>(crc));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

}  // namespace slavekit_test
