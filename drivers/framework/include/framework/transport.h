#pragma once
// Transports: one connection (TCP, UDP or a serial port) that runs one
// transaction at a time. Every operation holds the transport lock, so a write
// from a host thread and the poll thread's transactions alternate whole
// transactions.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "framework/frame_buffer.h"
#include "framework/framing.h"

namespace velmora::drivers {

enum class TransportKind { kTcp, kUdp, kSerial };

class ITransport {
public:
    virtual ~ITransport() = default;

    virtual TransportKind Kind() const = 0;
    // Opens (or reopens) the connection when needed; false when it cannot.
    virtual bool EnsureOpen() = 0;
    // Sends the request and collects the reply until the framing calls it
    // complete or the reply time-out passes between two received chunks.
    // Bytes left over from an earlier request are discarded first. Sets the
    // reply's status (kGood, kTimedOut or kError) and returns it.
    virtual FrameStatus Transact(std::span<const uint8_t> request, const IFraming& framing,
                                 CFrameBuffer& reply) = 0;
    // Why the last EnsureOpen failed, for the log; empty once one succeeded.
    virtual std::string OpenError() const = 0;
    // After a failed transaction: reads and drops what arrives until the line
    // has been quiet for a whole reply time-out (three time-outs at most), so
    // that a late reply never answers the next request; then a network
    // transport gives up its connection (TCP) or socket (UDP), so that a reply
    // later still arrives where nobody reads it. Gives how long after the
    // request the first dropped bytes came, when some did.
    virtual std::optional<std::chrono::milliseconds> DiscardLateReply() = 0;
    // Closes the socket or port; the next EnsureOpen opens it again.
    virtual void Close() = 0;
    // Cuts every wait under way short (connect, reply, serial silence) and
    // fails new ones at once until Resume. Callable from any thread; takes no
    // transport lock.
    virtual void Interrupt() = 0;
    virtual void Resume() = 0;
};

struct NetworkSettings {
    std::string address;       // dotted IPv4 text
    uint16_t port = 502;
    uint32_t timeoutMs = 1000; // reply time-out
};

// Win32 codes: stop bits 0 one, 1 one and a half, 2 two; parity 0 none,
// 1 odd, 2 even; flow control 1 = RTS/CTS.
struct SerialSettings {
    std::string portName;      // "COM%d:", "\\.\COM%d" or an absolute path
    uint32_t baudRate = 9600;
    int dataBits = 8;
    int stopBitsCode = 0;
    int parityCode = 0;
    int flowControl = 0;
    uint32_t timeoutMs = 1000;
};

std::unique_ptr<ITransport> MakeTcpTransport(const NetworkSettings& settings);
std::unique_ptr<ITransport> MakeUdpTransport(const NetworkSettings& settings);
std::unique_ptr<ITransport> MakeSerialTransport(const SerialSettings& settings);

// The silence before each serial request: 100000 / baud ms, rounded.
uint32_t SerialSilenceMs(uint32_t baudRate);

}  // namespace velmora::drivers
