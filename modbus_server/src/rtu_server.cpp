#include "rtu_server.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <system_error>

#include "common/serial_port_name.h"
#include "rtu_frame.h"

namespace slavekit {
namespace {

constexpr const char* kOpenError = "Error: Could not open the RS232 port!";
constexpr size_t kFirstRead = 8;
constexpr int kReadTotalMs = 300;
constexpr int kWriteBaseMs = 2000;
constexpr int kWritePerByteMs = 60;
constexpr uint8_t kHighestUnit = 247;
constexpr std::chrono::milliseconds kTurnPause{1};

}  // namespace

bool CRtuSlaveServer::Start(const char* portName, const SerialSettings& settings) {
    StartResult result;
    {
        std::lock_guard lock(m_control);
        result = StartLocked(portName, settings);
    }
    if (result == StartResult::kPortNotOpened) m_callbacks.ReportError(kOpenError);
    return result == StartResult::kStarted;
}

CRtuSlaveServer::StartResult CRtuSlaveServer::StartLocked(const char* portName, const SerialSettings& settings) {
    if (m_thread.IsRunning()) return StartResult::kFailed;
    const std::optional<std::string> path =
        portName ? velmora::ResolveSerialPortName(portName) : std::nullopt;
    if (!path || !m_port.Open(*path)) return StartResult::kPortNotOpened;
    if (!m_port.Configure(settings)) {
        m_port.Close();
        return StartResult::kFailed;
    }
    m_baudRate = settings.baudRate;
    // Requests queued before the server ran are not answered.
    m_port.Purge();
    try {
        m_thread.Start([this](velmora::CStopSignal& stop) { Run(stop); }, [this] { m_port.Wake(); });
    } catch (const std::system_error&) {
        m_port.Close();
        return StartResult::kFailed;
    }
    return StartResult::kStarted;
}

void CRtuSlaveServer::Stop() {
    std::lock_guard lock(m_control);
    if (!m_thread.IsRunning()) return;
    m_thread.Stop();
    m_port.Close();
}

void CRtuSlaveServer::Run(velmora::CStopSignal& stop) {
    while (!stop.IsStopping()) {
        if (!ReadFrames(stop)) m_port.Purge();
        stop.WaitFor(kTurnPause);
    }
}

bool CRtuSlaveServer::IsLocalUnit(uint8_t unitId) {
    std::lock_guard lock(m_devices.Lock());
    return m_devices.FindByUnit(unitId) != nullptr;
}

bool CRtuSlaveServer::ReadFrames(velmora::CStopSignal& stop) {
    if (!m_port.IsOpen()) return false;
    uint8_t* const buffer = m_buffer.data();
    const int gapMs = CharacterGapMs(m_baudRate);
    size_t n = 0;
    const auto isLocal = [this](uint8_t unitId) { return IsLocalUnit(unitId); };
    for (;;) {
        if (n == 0) {
            n = m_port.Read(buffer, kFirstRead, gapMs, kReadTotalMs);
            if (n == 0) return true;
        } else {
            size_t got = m_port.Read(buffer + n, 1, gapMs, kReadTotalMs);
            if (got == 0 && stop.WaitFor(std::chrono::milliseconds(SecondChanceDelayMs(m_baudRate)))) {
                got = m_port.Read(buffer + n, 1, gapMs, kReadTotalMs);
            }
            if (got == 0) {
                m_callbacks.FrameReceived(buffer, n);
                return false;
            }
            n += got;
        }
        if (n >= kFrameLimit) {
            m_callbacks.FrameReceived(buffer, n);
            return false;
        }
        const size_t noise = std::find_if(buffer, buffer + n, [](uint8_t b) { return b <= kHighestUnit; }) - buffer;
        if (noise > 0) {
            std::memmove(buffer, buffer + noise, n - noise);
            n -= noise;
            if (n == 0) return false;
        }
        const FrameCheck check = CheckRtuFrame(buffer, n, isLocal);
        if (check.state == FrameState::kInvalid) {
            m_callbacks.FrameReceived(buffer, check.length);
            return false;
        }
        if (check.state == FrameState::kComplete) {
            HandleRequest(buffer, check.length, stop);
            if (n == check.length) return true;
            std::memmove(buffer, buffer + check.length, n - check.length);
            n -= check.length;
        }
        if (stop.IsStopping()) {
            m_callbacks.FrameReceived(buffer, n);
            return false;
        }
    }
}

void CRtuSlaveServer::HandleRequest(const uint8_t* frame, size_t length, const velmora::CStopSignal& stop) {
    m_callbacks.FrameReceived(frame, length);
    const bool intact = HasValidCrc(frame, length);
    if (!m_handler.Answer(frame[0], frame + 1, length - 3, intact)) return;

    std::array<uint8_t, 1 + kMaxReplyPdu + 2> reply;
    const size_t pduLength = m_handler.ReplyLength();
    reply[0] = frame[0];
    std::copy_n(m_handler.Reply(), pduLength, reply.begin() + 1);
    const uint16_t crc = Crc16(reply.data(), 1 + pduLength);
    reply[1 + pduLength] = static_cast<uint8_t>(crc);
    reply[2 + pduLength] = static_cast<uint8_t>(crc >> 8);
    const size_t replyLength = 3 + pduLength;

    m_port.Purge();
    if (stop.IsStopping()) return;
    m_port.WriteAll(reply.data(), replyLength, kWriteBaseMs + kWritePerByteMs * static_cast<int>(replyLength));
    m_callbacks.FrameSent(reply.data(), replyLength);
}

}  // namespace slavekit
