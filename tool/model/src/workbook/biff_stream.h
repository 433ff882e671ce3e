#pragma once
// Reading a BIFF8 stream: records one by one, and the fields and Unicode
// strings of a record whose data goes on in CONTINUE records.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::tool::workbook {

struct BiffRecord {
    uint16_t id = 0;
    std::string_view data;
};

class CRecordCursor {
public:
    CRecordCursor(std::string_view stream, size_t offset) : m_stream(stream), m_pos(offset) {}

    // False when no whole record is left before the end of the stream.
    bool Next(BiffRecord& record);
    // The record's data, then the data of each CONTINUE record that follows it.
    std::vector<std::string_view> WithContinues(const BiffRecord& record);
    size_t Position() const { return m_pos; }

private:
    std::string_view m_stream;
    size_t m_pos;
};

// Reads across the data parts of a continued record. Every read is checked
// against the bytes present and fails, reading nothing more, past the end.
class CSegmentReader {
public:
    explicit CSegmentReader(std::vector<std::string_view> segments) : m_segments(std::move(segments)) {}

    bool ReadU8(uint8_t& value);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool Skip(size_t count);
    // A Unicode string with a one- or two-byte character count, its option
    // flags, characters and any rich-text runs and phonetic data. Where the
    // characters go on in the next part, that part starts with new flags.
    // `wide` tells whether any character was stored in 16 bits; 8-bit
    // characters are Latin-1.
    bool ReadUnicodeString(int countBytes, std::string& utf8, bool& wide);
    // Bytes left in all parts.
    size_t Remaining() const;

private:
    bool ReadBytes(char* out, size_t count);
    // Moves on to the next part when the current one is used up.
    bool EnsureData();
    bool ReadCharacters(size_t count, uint8_t flags, bool& wide);

    std::vector<std::string_view> m_segments;
    size_t m_segment = 0;
    size_t m_pos = 0;
    std::u16string m_units;
};

}  // namespace velmora::tool::workbook
