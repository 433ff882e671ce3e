/*
 * Stores one frame in fixed storage with its length and status, and refuses appends that do not
 * fit.
 */
#include "framework/frame_buffer.h"

#include <algorithm>

namespace velmora::drivers {

int StatusNumber(FrameKind kind, FrameStatus status) {
    const int number = static_cast<int>(status);
    // ASCII statuses are numbered one higher than the same statuses of the other kinds.
    return kind == FrameKind::kAscii ? number + 1 : number;
}

void CFrameBuffer::Reset(uint8_t fill) {
    m_data.fill(fill);
    m_length = 0;
    m_status = FrameStatus::kReset;
}

bool CFrameBuffer::Append(uint8_t byte) {
    if (m_length >= kFrameCapacity) return false;
    m_data[m_length++] = byte;
    return true;
}

bool CFrameBuffer::Append(std::span<const uint8_t> bytes) {
    // All or nothing: a span that does not fit leaves the frame unchanged.
    if (bytes.size() > Room()) return false;
    std::copy(bytes.begin(), bytes.end(), m_data.begin() + static_cast<std::ptrdiff_t>(m_length));
    m_length += bytes.size();
    return true;
}

}  // namespace velmora::drivers
