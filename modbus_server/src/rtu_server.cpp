/*
 * Answers Modbus RTU requests on a serial port from one background thread. Start opens, configures
 * and purges the port before that thread exists; Run then loops over ReadFrames, which gathers
 * bytes until the scan finds a whole request, and HandleRequest, which sends the answer. The
 * control mutex serialises Start and Stop. While the thread runs it alone uses the port and
 * buffer, apart from the wake that helps to stop it.
 */
#include "rtu_server.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <shared_mutex>
#include <string>
#include <system_error>

#include "common/serial_port_name.h"
#include "request_frames.h"
#include "rtu_frame.h"

namespace slavekit {
namespace {

constexpr const char* kOpenError = "Error: Could not open the RS232 port!";
constexpr size_t kFirstRead = 8;
constexpr int kReadTotalMs = 300;
constexpr int kWriteBaseMs = 2000;
constexpr int kWritePerByteMs = 60;
constexpr std::chrono::milliseconds kTurnPause{1};

// Names the settings the port refused; keeps errno for the caller.
void ReportRefusedSettings(const CHostCallbacks& callbacks, const char* portName, const SerialSettings& settings) {
    // Taken first, because building the text and running the host's callback can both change
    // errno.
    const int error = errno;
    const std::string text = "Serial port " + std::string(portName) + " refuses " +
                             std::to_string(settings.baudRate) + " baud, " + std::to_string(settings.dataBits) +
                             " data bits, stop bits code " + std::to_string(settings.stopBits) + ", parity code " +
                             std::to_string(settings.parity);
    callbacks.ReportError(text.c_str());
    errno = error;
}

}  // namespace

bool CRtuSlaveServer::Start(const char* portName, const SerialSettings& settings) {
    StartResult result;
    {
        std::lock_guard lock(m_control);
        result = StartLocked(portName, settings);
    }
    if (result == StartResult::kPortNotOpened) m_callbacks.ReportError(kOpenError);
    if (result == StartResult::kPortNotConfigured) ReportRefusedSettings(m_callbacks, portName, settings);
    return result == StartResult::kStarted;
}

CRtuSlaveServer::StartResult CRtuSlaveServer::StartLocked(const char* portName, const SerialSettings& settings) {
    // A second start is refused without touching the port that the running thread uses.
    if (m_thread.IsRunning()) return StartResult::kFailed;
    const std::optional<std::string> path =
        portName ? velmora::ResolveSerialPortName(portName) : std::nullopt;
    // A null name ends here too, with the same result as a device that cannot be opened.
    if (!path || !m_port.Open(*path)) return StartResult::kPortNotOpened;
    if (!m_port.Configure(settings)) {
        // Closing the port may overwrite the errno that explains the refusal.
        const int error = errno;
        m_port.Close();
        errno = error;
        return StartResult::kPortNotConfigured;
    }
    // Set before the thread starts, so the thread can read it without a lock.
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
    // The thread has to be gone before the port closes, or it could go on using a descriptor
    // number that now belongs to something else.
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
    // The shared lock covers the lookup only, so a bool is returned and no device pointer outlives
    // it.
    std::shared_lock lock(m_devices.Lock());
    return m_devices.FindByUnit(unitId) != nullptr;
}

bool CRtuSlaveServer::ReadFrames(velmora::CStopSignal& stop) {
    if (!m_port.IsOpen()) return false;
    uint8_t* const buffer = m_buffer.data();
    const int gapMs = CharacterGapMs(m_baudRate);
    size_t n = 0;
    const auto isLocal = [this](uint8_t unitId) { return IsLocalUnit(unitId); };
    for (;;) {
        // The first read takes up to eight bytes; after that each byte is followed by a scan, so a
        // request is recognised at the byte that completes it.
        if (n == 0) {
            n = m_port.Read(buffer, kFirstRead, gapMs, kReadTotalMs);
            // A quiet line is normal. Returning true avoids a purge that could drop a request just
            // starting to arrive.
            if (n == 0) return true;
        } else {
            size_t got = m_port.Read(buffer + n, 1, gapMs, kReadTotalMs);
            // A late byte gets one more try after a delay that depends on the baud rate. If there
            // is still none, the partial frame goes to the host and the caller purges the port.
            if (got == 0 && stop.WaitFor(std::chrono::milliseconds(SecondChanceDelayMs(m_baudRate)))) {
                got = m_port.Read(buffer + n, 1, gapMs, kReadTotalMs);
            }
            if (got == 0) {
                m_callbacks.FrameReceived(buffer, n);
                return false;
            }
            n += got;
        }
        const RtuScanResult scan = ScanRtuBuffer(buffer, n, isLocal);
        if (scan.action == RtuScan::kDrop) {
            if (scan.length > 0) m_callbacks.FrameReceived(buffer, scan.length);
            return false;
        }
        if (scan.action == RtuScan::kRequest) {
            HandleRequest(buffer, scan.length, stop);
            if (n == scan.length) return true;
            // Bytes after the request begin the next one: with n at 8 and a request of 6, two
            // bytes move to the front and n becomes 2.
            std::memmove(buffer, buffer + scan.length, n - scan.length);
            n -= scan.length;
        }
        if (stop.IsStopping()) {
            m_callbacks.FrameReceived(buffer, n);
            return false;
        }
    }
}

void CRtuSlaveServer::HandleRequest(const uint8_t* frame, size_t length, const velmora::CStopSignal& stop) {
    m_callbacks.FrameReceived(frame, length);
    std::array<uint8_t, kMaxRtuReply> reply;
    const size_t replyLength = AnswerRtuRequest(m_handler, frame, length, reply);
    if (replyLength == 0) return;

    // Drops input that came in while the request was handled. It has to precede the write, since
    // it empties the transmit queue as well.
    m_port.Purge();
    if (stop.IsStopping()) return;
    // The time allowed grows with the reply: 7 bytes get 2000 + 7 * 60 = 2420 ms.
    m_port.WriteAll(reply.data(), replyLength, kWriteBaseMs + kWritePerByteMs * static_cast<int>(replyLength));
    m_callbacks.FrameSent(reply.data(), replyLength);
}

}  // namespace slavekit
