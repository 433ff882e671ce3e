#pragma once
// CSV text of the tag lists: fields joined by ",", lines ended by CR LF. A
// field holding a comma, a quote or a line break is written in quotes, its
// quotes doubled, so that it reads back whole; every other field is written
// as it is, so plain lists keep their old form.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::tool {

inline constexpr std::string_view kCsvLineEnd = "\r\n";

// The field as it is written.
std::string CsvField(std::string_view text);

// A CSV file's bytes as UTF-8 text: UTF-8 without its byte-order mark, and
// any file that is not valid UTF-8 read in the code page of the program's
// language (common/outside_text.h).
std::string CsvFileText(std::string_view bytes);

// The fields of one line: a missing field reads as the empty text.
class CCsvRecord {
public:
    explicit CCsvRecord(std::vector<std::string> fields) : m_fields(std::move(fields)) {}

    const std::string& Text(std::size_t column) const;
    // Leading decimal number, as the C library reads it, held within the
    // 32-bit range; 0 when missing.
    int Integer(std::size_t column) const;
    double Double(std::size_t column) const;
    // A 32-bit mask written signed or unsigned.
    uint32_t Mask(std::size_t column) const;

private:
    std::vector<std::string> m_fields;
};

// A CSV text split into its first line and the records after it.
class CCsvText {
public:
    explicit CCsvText(std::string_view text);

    // The first line, up to its line feed, without a CR before it.
    const std::string& HeaderLine() const { return m_header; }
    // The records after the first line. A last line without a line feed is
    // read; a quoted field may span lines.
    const std::vector<CCsvRecord>& Records() const { return m_records; }

private:
    std::string m_header;
    std::vector<CCsvRecord> m_records;
};

}  // namespace velmora::tool
