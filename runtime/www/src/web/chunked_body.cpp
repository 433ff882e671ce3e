/*
 * A state machine decodes the body from pieces of whatever length: size line, data, the line end
 * behind the data and, after a chunk of size 0, trailer lines up to an empty one. The part
 * reached, the bytes left in the chunk and an unfinished line are kept between calls, so a piece
 * may end anywhere. Nothing sets the state back, so each body needs a fresh object.
 */
#include "web/chunked_body.h"

#include <algorithm>

#include "common/ascii_case.h"

namespace velmora::www {
namespace {

constexpr std::size_t kMostLineBytes = 4096;
constexpr std::size_t kMostChunkBytes = std::size_t{1} << 40;

// The size of a chunk-size line ("1a;ext=x"); false when it is not one.
bool ChunkSize(std::string_view line, std::size_t& size) {
    const std::size_t end = std::min(line.find(';'), line.size());
    std::string_view digits = line.substr(0, end);
    while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t')) digits.remove_suffix(1);
    if (digits.empty()) return false;
    size = 0;
    for (const char c : digits) {
        const int value = HexDigitValue(c);
        // Checked before the digit is added, so an accepted size is at most 16 * 2^40 + 15 and
        // cannot overflow.
        if (value < 0 || size > kMostChunkBytes) return false;
        size = size * 16 + static_cast<std::size_t>(value);
    }
    return true;
}

}  // namespace

CChunkedBody::State CChunkedBody::Feed(std::string_view bytes, std::string& body, std::size_t& taken) {
    taken = 0;
    while (taken < bytes.size()) {
        if (m_part == Part::kData) {
            const std::size_t piece = std::min(m_left, bytes.size() - taken);
            body.append(bytes.substr(taken, piece));
            taken += piece;
            m_left -= piece;
            if (m_left == 0) m_part = Part::kDataEnd;
            continue;
        }
        const char c = bytes[taken++];
        if (c != '\n') {
            // Bounds the memory a line without an end can take.
            if (m_line.size() == kMostLineBytes) return State::kBad;
            m_line += c;
            continue;
        }
        std::string_view line = m_line;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const bool empty = line.empty();
        std::size_t size = 0;
        switch (m_part) {
        case Part::kSize:
            if (!ChunkSize(line, size)) return State::kBad;
            m_left = size;
            m_part = size == 0 ? Part::kTrailer : Part::kData;
            break;
        case Part::kDataEnd:
            if (!empty) return State::kBad;
            m_part = Part::kSize;
            break;
        case Part::kTrailer:
            // Bytes behind the empty line are left untaken, as they belong to the next request.
            if (empty) {
                m_line.clear();
                return State::kDone;
            }
            break;
        case Part::kData: break;
        }
        m_line.clear();
    }
    return State::kMore;
}

}  // namespace velmora::www
