#include "workbook/biff_stream.h"

#include <algorithm>

#include "common/text_convert.h"
#include "workbook/biff_records.h"
#include "workbook/little_endian.h"

namespace velmora::tool::workbook {

bool CRecordCursor::Next(BiffRecord& record) {
    if (m_stream.size() - m_pos < 4) return false;
    const uint16_t length = Le16(&m_stream[m_pos + 2]);
    if (m_stream.size() - m_pos - 4 < length) return false;
    record.id = Le16(&m_stream[m_pos]);
    record.data = m_stream.substr(m_pos + 4, length);
    m_pos += 4 + size_t{length};
    return true;
}

std::vector<std::string_view> CRecordCursor::WithContinues(const BiffRecord& record) {
    std::vector<std::string_view> segments{record.data};
    for (;;) {
        const size_t before = m_pos;
        BiffRecord next;
        if (!Next(next)) break;
        if (next.id != biff::kContinue) {
            m_pos = before;
            break;
        }
        segments.push_back(next.data);
    }
    return segments;
}

bool CSegmentReader::EnsureData() {
    while (m_segment < m_segments.size() && m_pos == m_segments[m_segment].size()) {
        ++m_segment;
        m_pos = 0;
    }
    return m_segment < m_segments.size();
}

size_t CSegmentReader::Remaining() const {
    size_t total = 0;
    for (size_t i = m_segment; i < m_segments.size(); ++i) total += m_segments[i].size();
    return total - m_pos;
}

bool CSegmentReader::ReadBytes(char* out, size_t count) {
    while (count > 0) {
        if (!EnsureData()) return false;
        const std::string_view part = m_segments[m_segment];
        const size_t take = std::min(count, part.size() - m_pos);
        if (out) {
            std::copy_n(part.data() + m_pos, take, out);
            out += take;
        }
        m_pos += take;
        count -= take;
    }
    return true;
}

bool CSegmentReader::Skip(size_t count) { return ReadBytes(nullptr, count); }

bool CSegmentReader::ReadU8(uint8_t& value) {
    char byte;
    if (!ReadBytes(&byte, 1)) return false;
    value = static_cast<uint8_t>(byte);
    return true;
}

bool CSegmentReader::ReadU16(uint16_t& value) {
    char bytes[2];
    if (!ReadBytes(bytes, 2)) return false;
    value = Le16(bytes);
    return true;
}

bool CSegmentReader::ReadU32(uint32_t& value) {
    char bytes[4];
    if (!ReadBytes(bytes, 4)) return false;
    value = Le32(bytes);
    return true;
}

bool CSegmentReader::ReadCharacters(size_t count, uint8_t flags, bool& wide) {
    m_units.clear();
    while (count > 0) {
        if (m_segment >= m_segments.size()) return false;
        if (m_pos == m_segments[m_segment].size()) {
            // The characters go on in the next part, which starts with new flags.
            ++m_segment;
            m_pos = 0;
            if (!ReadU8(flags)) return false;
            continue;
        }
        const std::string_view part = m_segments[m_segment];
        const size_t unit = (flags & biff::kStringHighByte) ? 2 : 1;
        wide = wide || unit == 2;
        const size_t take = std::min(count, (part.size() - m_pos) / unit);
        if (take == 0) return false;  // a character cut in two
        const char* p = part.data() + m_pos;
        for (size_t i = 0; i < take; ++i) {
            m_units += unit == 2 ? static_cast<char16_t>(Le16(p + 2 * i)) : static_cast<char16_t>(static_cast<uint8_t>(p[i]));
        }
        m_pos += take * unit;
        count -= take;
    }
    return true;
}

bool CSegmentReader::ReadUnicodeString(int countBytes, std::string& utf8, bool& wide) {
    uint16_t count = 0;
    uint8_t shortCount = 0;
    uint8_t flags = 0;
    if (countBytes == 1 ? !ReadU8(shortCount) : !ReadU16(count)) return false;
    if (countBytes == 1) count = shortCount;
    if (!ReadU8(flags)) return false;
    uint16_t runs = 0;
    uint32_t phoneticBytes = 0;
    if ((flags & biff::kStringRich) && !ReadU16(runs)) return false;
    if ((flags & biff::kStringExtended) && !ReadU32(phoneticBytes)) return false;
    wide = false;
    if (!ReadCharacters(count, flags, wide) || !Skip(4 * size_t{runs}) || !Skip(phoneticBytes)) return false;
    // 8-bit characters are UTF-16 units without their high bytes (Latin-1),
    // whatever the language of the PC that wrote or reads them.
    auto text = WideToUtf8(m_units);
    if (!text) return false;
    utf8 = std::move(*text);
    return true;
}

}  // namespace velmora::tool::workbook
