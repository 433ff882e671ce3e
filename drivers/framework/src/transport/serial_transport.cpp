// Serial transport: the port is opened on first use and configured whenever
// it has been (re)opened; each request follows a silence of about 100 bit
// times, and bytes left on the line are purged first.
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

class CSerialTransport final : public CTransportBase {
public:
    explicit CSerialTransport(const SerialSettings& settings) : m_settings(settings) {}
    ~CSerialTransport() override { CloseDescriptor(m_fd); }

    TransportKind Kind() const override { return TransportKind::kSerial; }

    bool EnsureOpen() override {
        std::lock_guard lock(m_mutex);
        if (Interrupted()) return false;
        if (m_fd < 0) {
            const auto path = velmora::ResolveSerialPortName(m_settings.portName);
            if (!path) return false;
            m_fd = OpenSerialLine(*path);
            if (m_fd < 0) return false;
            m_reconfigure = true;
        }
        ::tcflush(m_fd, TCIOFLUSH);
        if (m_reconfigure) {
            if (!ConfigureSerialLine(m_fd, m_settings)) return false;
            m_reconfigure = false;
        }
        return true;
    }

    FrameStatus Transact(std::span<const uint8_t> request, const IFraming& framing, CFrameBuffer& reply) override {
        std::lock_guard lock(m_mutex);
        if (m_fd < 0 || m_reconfigure) return FrameStatus::kError;
        ::tcflush(m_fd, TCIFLUSH);
        const auto silence = std::chrono::milliseconds(SerialSilenceMs(m_settings.baudRate));
        if (WaitFor(-1, 0, Wake(), silence) == WaitResult::kWoken) return FrameStatus::kTimedOut;
        if (!WriteAll(request)) return FrameStatus::kError;
        return CollectReply(m_fd, Wake(), Timeout(), framing, reply, [this](std::span<uint8_t> buffer, size_t& received) {
            return ChunkFromRead(::read(m_fd, buffer.data(), buffer.size()), received);
        });
    }

    void Close() override {
        std::lock_guard lock(m_mutex);
        CloseDescriptor(m_fd);
    }

private:
    std::chrono::milliseconds Timeout() const { return std::chrono::milliseconds(m_settings.timeoutMs); }

    // Writes every byte, pausing after each partial write; gives up when the
    // line takes nothing for a whole reply time-out.
    bool WriteAll(std::span<const uint8_t> bytes) {
        auto deadline = std::chrono::steady_clock::now() + Timeout();
        while (!bytes.empty()) {
            const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            if (n > 0) {
                bytes = bytes.subspan(static_cast<size_t>(n));
                deadline = std::chrono::steady_clock::now() + Timeout();
            }
            if (bytes.empty()) break;
            if (std::chrono::steady_clock::now() > deadline ||
                WaitFor(-1, 0, Wake(), kPartialWritePause) == WaitResult::kWoken)
                return false;
        }
        return true;
    }

    SerialSettings m_settings;
    std::mutex m_mutex;
    int m_fd = -1;
    bool m_reconfigure = true;
};

}  // namespace

uint32_t SerialSilenceMs(uint32_t baudRate) {
    if (baudRate == 0) return 0;
    return static_cast<uint32_t>(std::lround(100000.0 / baudRate));
}

std::unique_ptr<ITransport> MakeSerialTransport(const SerialSettings& settings) {
    return std::make_unique<CSerialTransport>(settings);
}

}  // namespace velmora::drivers
