/*
 * Turns values into a flat byte string and back. The bytes carry no field names or types, so a
 * reader must ask for the same kinds of values in the order they were written. Each read passes
 * through Take, which checks the bounds and moves the position. A failure clears m_ok for good, so
 * a caller may chain reads and test the outcome once.
 */
#include "exchange/archive_stream.h"

#include <optional>

#include "common/text_convert.h"
#include "workbook/little_endian.h"

namespace velmora::tool {

using workbook::Le16;
using workbook::Le32;
using workbook::LeDouble;

void CArchiveWriter::WriteInt32(int32_t value) { WriteUInt32(static_cast<uint32_t>(value)); }

void CArchiveWriter::WriteUInt32(uint32_t value) { workbook::PutLe32(m_bytes, value); }

void CArchiveWriter::WriteUInt16(uint16_t value) { workbook::PutLe16(m_bytes, value); }

void CArchiveWriter::WriteDouble(double value) { workbook::PutLeDouble(m_bytes, value); }

void CArchiveWriter::WriteText(std::string_view utf8) {
    const std::optional<std::u16string> wide = Utf8ToWide(utf8);
    // Nothing is written for a bad text, not even its count. Later writes still append, so Ok must
    // be tested before the bytes are used.
    if (!wide) {
        m_ok = false;
        return;
    }
    // The count is in UTF-16 units, not characters: one character outside the basic plane counts
    // as 2.
    WriteUInt32(static_cast<uint32_t>(wide->size()));
    for (char16_t unit : *wide) WriteUInt16(static_cast<uint16_t>(unit));
}

const char* CArchiveReader::Take(std::size_t count) {
    // m_pos never passes the end, so this subtraction cannot wrap, while m_pos + count could.
    if (!m_ok || m_bytes.size() - m_pos < count) {
        m_ok = false;
        return nullptr;
    }
    const char* start = m_bytes.data() + m_pos;
    m_pos += count;
    return start;
}

bool CArchiveReader::ReadInt32(int& value) {
    uint32_t bits = 0;
    if (!ReadUInt32(bits)) return false;
    value = static_cast<int32_t>(bits);
    return true;
}

bool CArchiveReader::ReadUInt32(uint32_t& value) {
    const char* p = Take(4);
    // On failure the caller's value stays as it was.
    if (p) value = Le32(p);
    return p != nullptr;
}

bool CArchiveReader::ReadUInt16(uint16_t& value) {
    const char* p = Take(2);
    if (p) value = Le16(p);
    return p != nullptr;
}

bool CArchiveReader::ReadDouble(double& value) {
    const char* p = Take(8);
    if (p) value = LeDouble(p);
    return p != nullptr;
}

bool CArchiveReader::ReadText(std::string& utf8) {
    uint32_t units = 0;
    if (!ReadUInt32(units)) return false;
    // The count is widened before it is doubled, and the bytes are claimed before the string is
    // allocated, so a huge false count fails here without reserving memory for it.
    const char* p = Take(std::size_t{units} * 2);
    if (!p) return false;
    std::u16string wide(units, u'\0');
    for (uint32_t i = 0; i < units; ++i) wide[i] = static_cast<char16_t>(Le16(p + 2 * i));
    std::optional<std::string> text = WideToUtf8(wide);
    if (!text) {
        // Take succeeded here, so the failure must be recorded by hand to stop later reads.
        m_ok = false;
        return false;
    }
    utf8 = std::move(*text);
    return true;
}

bool CArchiveReader::ReadCount(int& count, std::size_t minItemBytes) {
    int read = 0;
    if (!ReadInt32(read)) return false;
    const std::size_t left = m_bytes.size() - m_pos;
    // Dividing avoids an overflowing product: with 100 bytes left and items of 30, 100 / 30 is 3
    // and a count of 4 fails. A minimum of 0 skips the division.
    if (read < 0 || (minItemBytes > 0 && static_cast<std::size_t>(read) > left / minItemBytes)) {
        m_ok = false;
        return false;
    }
    count = read;
    return true;
}

}  // namespace velmora::tool
