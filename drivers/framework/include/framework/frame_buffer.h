#pragma once
// A bounded frame buffer: the bytes of one request or reply and its status.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora::drivers {

inline constexpr size_t kFrameCapacity = 1024;

enum class FrameKind { kRtu, kMbap, kAscii };

enum class FrameStatus {
    kReset,      // just reset
    kGood,       // request ready, or reply complete and good
    kTimedOut,   // reply timed out
    kError,      // send or receive failed, too short, checksum wrong, overflow
    kException,  // exception reply
};

// The status numbers of a buffer kind: RTU and MBAP count from 0, ASCII from 1.
int StatusNumber(FrameKind kind, FrameStatus status);

class CFrameBuffer {
public:
    // Empties the buffer; the data bytes are filled with `fill`.
    void Reset(uint8_t fill = 0);
    // False (and nothing stored) when the bytes do not fit.
    bool Append(uint8_t byte);
    bool Append(std::span<const uint8_t> bytes);

    std::span<const uint8_t> Bytes() const { return {m_data.data(), m_length}; }
    size_t Size() const { return m_length; }
    size_t Room() const { return kFrameCapacity - m_length; }
    uint8_t operator[](size_t index) const { return index < m_length ? m_data[index] : 0; }

    FrameStatus Status() const { return m_status; }
    void SetStatus(FrameStatus status) { m_status = status; }

private:
    std::array<uint8_t, kFrameCapacity> m_data{};
    size_t m_length = 0;
    FrameStatus m_status = FrameStatus::kReset;
};

}  // namespace velmora::drivers
