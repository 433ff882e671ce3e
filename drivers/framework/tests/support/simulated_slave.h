#pragma once
// A recording fake transport that answers like a Modbus unit from its own
// register bank, in RTU or MBAP framing. Tests reach into the bank, make it
// fall silent, refuse connections or tamper with replies.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/transport.h"

namespace velmora::drivers::testing {

struct SeenRequest {
    uint8_t unit = 0;
    uint8_t function = 0;
    uint16_t address = 0;
    uint16_t quantity = 0;         // quantity, or the value of a single write
    std::vector<uint8_t> payload;  // data bytes of function codes 15 and 16
    bool operator==(const SeenRequest&) const = default;
};

class CSimulatedSlave final : public ITransport {
public:
    explicit CSimulatedSlave(FrameKind kind) : m_kind(kind) {}

    std::array<uint16_t, 65536> holding{};
    std::array<uint16_t, 65536> input{};
    std::array<uint8_t, 65536> coils{};
    std::array<uint8_t, 65536> discrete{};
    bool connectable = true;
    bool silent = false;
    // Called with every reply frame before it is delivered.
    std::function<void(std::vector<uint8_t>&)> tamper;

    const std::vector<SeenRequest>& Requests() const { return m_requests; }
    void ClearRequests() { m_requests.clear(); }
    int OpenCalls() const { return m_openCalls; }
    int LateReplyWaits() const { return m_lateReplyWaits; }

    TransportKind Kind() const override { return TransportKind::kTcp; }
    bool EnsureOpen() override;
    FrameStatus Transact(std::span<const uint8_t> request, const IFraming& framing, CFrameBuffer& reply) override;
    std::string OpenError() const override { return connectable ? std::string() : "refused"; }
    std::optional<std::chrono::milliseconds> DiscardLateReply() override {
        ++m_lateReplyWaits;
        return std::nullopt;
    }
    void Close() override {}
    void Interrupt() override {}
    void Resume() override {}

private:
    std::vector<uint8_t> Answer(const SeenRequest& request);

    FrameKind m_kind;
    std::vector<SeenRequest> m_requests;
    int m_openCalls = 0;
    int m_lateReplyWaits = 0;
};

}  // namespace velmora::drivers::testing
