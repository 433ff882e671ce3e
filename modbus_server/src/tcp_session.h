#pragma once
// One accepted Modbus TCP connection with a thread of its own: one request per
// turn, answered as soon as it has arrived.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "common/stoppable_thread.h"
#include "modbus_request.h"

namespace slavekit {

class CTcpSession {
public:
    CTcpSession(int fd, CSlaveDeviceList& devices, const CHostCallbacks& callbacks);
    ~CTcpSession();
    CTcpSession(const CTcpSession&) = delete;
    CTcpSession& operator=(const CTcpSession&) = delete;

    bool Start();
    // Wakes the thread (shutdown of the socket) and joins it.
    void Stop();
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }

private:
    enum class Wait { kReady, kEnded };

    void Run(velmora::CStopSignal& stop);
    Wait WaitForHeader(velmora::CStopSignal& stop);
    // False when the connection ended.
    bool HandleOneRequest(velmora::CStopSignal& stop);
    void Finish();

    int m_fd;
    std::atomic<bool> m_running{true};
    static constexpr size_t kFrameSize = 4096;

    std::array<uint8_t, kFrameSize> m_frame{};
    size_t m_peeked = 0;  // header bytes seen by the last wait
    const CHostCallbacks& m_callbacks;
    CRequestHandler m_handler;
    velmora::CStoppableThread m_thread;
};

}  // namespace slavekit
