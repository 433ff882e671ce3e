#pragma once
// The byte form of the tool's clipboard records: 32-bit and 16-bit
// little-endian integers, IEEE doubles, and texts as a 32-bit count of UTF-16
// code units followed by those units. The reader is bounded by the bytes it
// was given: a read past them, or a text that is not UTF-16, fails, and every
// read after a failure fails too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::tool {

class CArchiveWriter {
public:
    void WriteInt32(int32_t value);
    void WriteUInt32(uint32_t value);
    void WriteUInt16(uint16_t value);
    void WriteDouble(double value);
    // A text that is not UTF-8 writes nothing and makes the writer fail.
    void WriteText(std::string_view utf8);

    // False once a text could not be written.
    bool Ok() const { return m_ok; }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    bool m_ok = true;
};

class CArchiveReader {
public:
    explicit CArchiveReader(std::string_view bytes) : m_bytes(bytes) {}

    bool ReadInt32(int& value);
    bool ReadUInt32(uint32_t& value);
    bool ReadUInt16(uint16_t& value);
    bool ReadDouble(double& value);
    bool ReadText(std::string& utf8);
    // A count of items of at least `minItemBytes` each; fails when it is
    // negative or the bytes left cannot hold that many.
    bool ReadCount(int& count, std::size_t minItemBytes);

    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_ok && m_pos == m_bytes.size(); }

private:
    // The next `count` bytes, or null (and the reader fails) when fewer are left.
    const char* Take(std::size_t count);

    std::string_view m_bytes;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace velmora::tool
