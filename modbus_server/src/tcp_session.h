#pragma once
// One accepted Modbus TCP connection with a thread of its own: one request per
// turn, answered as soon as it has arrived.
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "common/stoppable_thread.h"
#include "modbus_request.h"
#include "request_frames.h"

namespace slavekit {

// How long a session waits for a master.
struct TcpSessionTimeouts {
    // For the next header; a session that stays quiet this long is closed.
    std::chrono::milliseconds idle{60000};
    // For the rest of a request once its header has begun.
    std::chrono::milliseconds body{500};
};

class CTcpSession {
public:
    // address: the master's IPv4 address, host order.
    CTcpSession(int fd, uint32_t address, CSlaveDeviceList& devices, const CHostCallbacks& callbacks,
                const TcpSessionTimeouts& timeouts);
    ~CTcpSession();
    CTcpSession(const CTcpSession&) = delete;
    CTcpSession& operator=(const CTcpSession&) = delete;

    bool Start();
    // Wakes the thread (shutdown of the socket) and joins it.
    void Stop();
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    // When the master last sent bytes, or was accepted.
    std::chrono::steady_clock::time_point LastHeard() const;
    uint32_t Address() const { return m_address; }
    // True once a whole request of the master has been handled.
    bool HasRequested() const { return m_requested.load(std::memory_order_relaxed); }

private:
    void Run(velmora::CStopSignal& stop);
    // Waits for a whole header, which the receive often brings with its body and
    // maybe more; false when the connection ended.
    bool ReceiveHeader(const velmora::CStopSignal& stop);
    // Reads the rest of the request and answers it; false when the connection
    // ended or can no longer be trusted to be in step.
    bool HandleOneRequest(const velmora::CStopSignal& stop);
    void Finish();
    void Heard();

    int m_fd;
    const uint32_t m_address;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_requested{false};
    std::atomic<std::chrono::steady_clock::rep> m_lastHeard;
    const TcpSessionTimeouts m_timeouts;
    std::array<uint8_t, kMaxTcpRequest> m_frame{};
    size_t m_pending = 0;  // bytes received at the start of m_frame, not yet answered
    const CHostCallbacks& m_callbacks;
    CRequestHandler m_handler;
    velmora::CStoppableThread m_thread;
};

}  // namespace slavekit
