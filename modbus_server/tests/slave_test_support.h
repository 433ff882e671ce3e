#pragma once
// Test support: a recorder of the library's notifications, a fixture that leaves
// the library as it found it, and raw peers (TCP client, pty pairs).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "slavekit/slavekit.h"

namespace slavekit_test {

using Bytes = std::vector<uint8_t>;
using std::chrono::milliseconds;

struct ReadEvent {
    SlaveDeviceHandle device;
    int area;
    int start;
    int count;
};

struct WriteEvent {
    SlaveDeviceHandle device;
    int area;
    int start;
    std::vector<uint16_t> values;
};

struct FrameEvent {
    int direction;
    Bytes bytes;
};

// Collects every notification the library makes; one per process, since the
// callbacks carry no context.
class Recorder {
public:
    static Recorder& Get();
    void Install();
    void Clear();

    std::vector<ReadEvent> Reads();
    std::vector<WriteEvent> Writes();
    std::vector<FrameEvent> Frames();
    // Polls until the predicate holds or the time-out passes.
    bool WaitUntil(const std::function<bool()>& ready, milliseconds timeout = milliseconds(2000));

private:
    static void OnRead(SlaveDeviceHandle device, int area, int start, int count);
    static void OnWrite(SlaveDeviceHandle device, int area, int start, const uint16_t* values, int count);
    static void OnFrame(int direction, const uint8_t* bytes, int length);

    std::mutex m_lock;
    std::vector<ReadEvent> m_reads;
    std::vector<WriteEvent> m_writes;
    std::vector<FrameEvent> m_frames;
};

// Records notifications, and on tear-down stops every server and removes the
// devices it added.
class SlaveKitTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    SlaveDeviceHandle AddDevice(int unitId);
    // Starts the TCP server on a free loopback port and returns the port.
    uint16_t StartTcp();

    Recorder& recorder = Recorder::Get();

private:
    std::vector<SlaveDeviceHandle> m_devices;
};

// A plain TCP client for exact bytes.
class RawClient {
public:
    // source: the loopback address to connect from (127.0.0.1 when none).
    explicit RawClient(uint16_t port, const char* source = nullptr);
    ~RawClient();
    bool Connected() const { return m_fd >= 0; }
    void Send(const Bytes& bytes);
    // False when the bytes could not be sent (the server closed the connection).
    bool TrySend(const Bytes& bytes);
    // Receives up to max bytes, waiting at most timeout for the first and a short
    // while for more.
    Bytes Receive(size_t max = 4096, milliseconds timeout = milliseconds(1000));
    // True once the server has closed the connection.
    bool WaitClosed(milliseconds timeout);

private:
    int m_fd = -1;
};

// An openpty pair in raw mode: the test speaks on the master side, a server
// opens the slave by path.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    const std::string& SlavePath() const { return m_slavePath; }
    int MasterFd() const { return m_master; }
    void Send(const Bytes& bytes);
    Bytes Receive(size_t max, milliseconds timeout);
    // Receives until the line has been quiet for the gap.
    Bytes ReceiveFrame(milliseconds timeout, milliseconds gap = milliseconds(30));

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

// Two pty pairs joined master to master: a null-modem cable whose two ends are
// device paths, for peers that open a port by name.
class NullModem {
public:
    NullModem();
    ~NullModem();
    const std::string& EndA() const { return m_a.SlavePath(); }
    const std::string& EndB() const { return m_b.SlavePath(); }

private:
    void Relay();

    PtyPair m_a;
    PtyPair m_b;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

Bytes Hex(const std::string& text);
Bytes Repeat(uint8_t byte, size_t count);
Bytes Concat(Bytes first, const Bytes& second);
// The frame with its CRC appended (low byte first).
Bytes WithCrc(Bytes frame);

}  // namespace slavekit_test
