// Serial transport: the port is opened on first use and configured whenever
// it has been (re)opened; each request follows a silence of about 100 bit
// times, and bytes left on the line are purged first. A port that fails (a
// read or write error, a hang-up, the device gone) is closed and opened again
// before the next transaction, at most once a second.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <mutex>

#include "common/serial_port_name.h"
#include "transport/reply_collector.h"
#include "transport/serial_line.h"
#include "transport/transport_base.h"

namespace velmora::drivers {
namespace {

constexpr std::chrono::milliseconds kPartialWritePause{10};
constexpr std::chrono::seconds kReopenPause{1};

// A transaction needs EnsureOpen to have succeeded first, since Transact neither opens nor
// configures the port. One mutex guards the descriptor and its state and is held for a whole
// transaction, so Close, OpenError and DiscardLateReply wait for it to end. Interrupt and Resume
// take no lock, which lets another thread cut a wait short through the wake signal.
class CSerialTransport final : public CTransportBase {
public:
    explicit CSerialTransport(const SerialSettings& settings) : m_settings(settings) {}
    ~CSerialTransport() override { CloseDescriptor(m_fd); }

    TransportKind Kind() const override { return TransportKind::kSerial; }

    // Opens the port if needed, empties both queues and applies pending settings, in that order.
    // On a port that is already open and configured, only the flush remains to be done.
    bool EnsureOpen() override {
        std::lock_guard lock(m_mutex);
        if (Interrupted()) return false;
        if (m_fd < 0) {
            // Just PortFailed moves m_reopenAt forward. Its initial value is the clock's epoch, so
            // the first open is not held back.
            if (std::chrono::steady_clock::now() < m_reopenAt) return false;
            const auto path = velmora::ResolveSerialPortName(m_settings.portName);
            if (!path) {
                m_openError = "Serial port " + m_settings.portName + " names no device";
                return false;
            }
            int error = 0;
            m_fd = OpenSerialLine(*path, error);
            if (m_fd < 0) {
                m_openError = ErrorText("Serial port " + m_settings.portName + " (" + *path + ") cannot be opened", error);
                return false;
            }
            // A new descriptor needs its settings applied again, whatever the previous one had.
            m_reconfigure = true;
        }
        ::tcflush(m_fd, TCIOFLUSH);
        if (m_reconfigure) {
            if (!ConfigureSerialLine(m_fd, m_settings)) {
                // The descriptor stays open and m_reconfigure stays true, so the next EnsureOpen
                // tries the settings again without opening, and Transact refuses to run until they
                // are accepted.
                m_openError = "Serial port " + m_settings.portName + " refuses the line settings";
                return false;
            }
            m_reconfigure = false;
        }
        m_openError.clear();
        return true;
    }

    std::string OpenError() const override {
        std::lock_guard lock(m_mutex);
        return m_openError;
    }

    // Listens with the reply time-out as the quiet period, so it can hold the mutex for up to
    // three time-outs unless the wake signal rises. The result is the delay from the last request
    // to the first late chunk, empty if nothing came.
    std::optional<std::chrono::milliseconds> DiscardLateReply() override {
        std::lock_guard lock(m_mutex);
        if (m_fd < 0) return std::nullopt;
        return SinceSent(DiscardUntilQuiet(m_fd, Wake(), Timeout(), [this](std::span<uint8_t> buffer, size_t& received) {
            return ChunkFromRead(::read(m_fd, buffer.data(), buffer.size()), received);
        }));
    }

    FrameStatus Transact(std::span<const uint8_t> request, const IFraming& framing, CFrameBuffer& reply) override {
        std::lock_guard lock(m_mutex);
        if (m_fd < 0 || m_reconfigure) return FrameStatus::kError;
        ::tcflush(m_fd, TCIFLUSH);
        const auto silence = std::chrono::milliseconds(SerialSilenceMs(m_settings.baudRate));
        // No descriptor is watched here, so the wait is a pause that only the wake signal can
        // shorten. An interrupted pause returns before a byte of the request is written.
        if (WaitFor(-1, 0, Wake(), silence) == WaitResult::kWoken) return FrameStatus::kTimedOut;
        switch (WriteAll(request)) {
        case WriteResult::kWritten:
            // The time is taken once the last byte has been handed to the driver; DiscardLateReply
            // measures a late reply from here.
            MarkSent();
            break;
        case WriteResult::kFailed:
            PortFailed();
            return FrameStatus::kError;
        case WriteResult::kStalled:
            // A stalled line is not a failed port, so the descriptor is kept and no reopen pause
            // starts. The flush in EnsureOpen drops what is still queued.
            return FrameStatus::kError;
        }
        bool readFailed = false;
        const FrameStatus status =
            CollectReply(m_fd, Wake(), Timeout(), framing, reply, [&](std::span<uint8_t> buffer, size_t& received) {
                const ChunkResult result = ChunkFromRead(::read(m_fd, buffer.data(), buffer.size()), received);
                // CollectReply returns kError for a reply beyond the buffer too. This flag tells
                // the two apart, so that only a failed read closes the port.
                readFailed = result == ChunkResult::kFailed;
                return result;
            });
        if (readFailed) PortFailed();
        return status;
    }

    // Sets no reopen pause of its own. To close promptly during a transaction, call Interrupt
    // first, because the mutex is free only when the transaction returns.
    void Close() override {
        std::lock_guard lock(m_mutex);
        CloseDescriptor(m_fd);
    }

private:
    std::chrono::milliseconds Timeout() const { return std::chrono::milliseconds(m_settings.timeoutMs); }

    // The port is closed; the next EnsureOpen opens it again once the pause is over.
    void PortFailed() {
        CloseDescriptor(m_fd);
        m_reopenAt = std::chrono::steady_clock::now() + kReopenPause;
    }

    enum class WriteResult { kWritten, kFailed, kStalled };

    // Writes every byte, pausing after each partial write; stalled when the
    // line takes nothing for a whole reply time-out, or when interrupted.
    WriteResult WriteAll(std::span<const uint8_t> bytes) {
        // The deadline restarts after each write that makes progress, so a long request on a slow
        // line may take more than one time-out in total.
        auto deadline = std::chrono::steady_clock::now() + Timeout();
        while (!bytes.empty()) {
            const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
            // A full output queue (EAGAIN) or a signal (EINTR) is no failure: the loop pauses and
            // writes the same bytes again.
            if (n < 0 && errno != EAGAIN && errno != EINTR) return WriteResult::kFailed;
            if (n > 0) {
                bytes = bytes.subspan(static_cast<size_t>(n));
                deadline = std::chrono::steady_clock::now() + Timeout();
            }
            if (bytes.empty()) break;
            if (std::chrono::steady_clock::now() > deadline ||
                WaitFor(-1, 0, Wake(), kPartialWritePause) == WaitResult::kWoken)
                return WriteResult::kStalled;
        }
        return WriteResult::kWritten;
    }

    SerialSettings m_settings;
    mutable std::mutex m_mutex;
    int m_fd = -1;
    bool m_reconfigure = true;
    std::string m_openError;
    std::chrono::steady_clock::time_point m_reopenAt;
};

}  // namespace

// 100 bit times in milliseconds are 100 * 1000 / baud, rounded to the nearest: 9600 baud gives
// 10.4, so 10, and 115200 gives 0.87, so 1. Rates above 200000 round to 0, and a zero rate gives 0
// instead of dividing by zero.
uint32_t SerialSilenceMs(uint32_t baudRate) {
    if (baudRate == 0) return 0;
    return static_cast<uint32_t>(std::lround(100000.0 / baudRate));
}

std::unique_ptr<ITransport> MakeSerialTransport(const SerialSettings& settings) {
    return std::make_unique<CSerialTransport>(settings);
}

}  // namespace velmora::drivers
