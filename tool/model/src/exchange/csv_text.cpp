/*
 * Converts between CSV text and fields in both directions. CCsvText cuts off the header as a plain
 * line and gives the rest to CCsvParser, whose two methods share one position: ReadField stops on
 * a separator and ReadLine steps over it. CsvField is the counterpart for writing, and its quoting
 * must stay in step with what ReadField undoes.
 */
#include "exchange/csv_text.h"

#include <algorithm>

#include "common/number_text.h"
#include "common/outside_text.h"
#include "common/text_convert.h"

namespace velmora::tool {
namespace {

// CCsvRecord::Text returns a reference, so a missing column needs an object that outlives the
// call.
const std::string kEmpty;

// Reads the records of `text` from `pos`, one line at a time.
class CCsvParser {
public:
    explicit CCsvParser(std::string_view text) : m_text(text) {}

    std::vector<CCsvRecord> ReadRecords(std::size_t pos) {
        m_pos = pos;
        std::vector<CCsvRecord> records;
        while (m_pos < m_text.size()) records.emplace_back(ReadLine());
        return records;
    }

private:
    std::vector<std::string> ReadLine() {
        std::vector<std::string> fields;
        while (true) {
            fields.push_back(ReadField());
            // The end of the text is tested after the field, so a text ending in "a," still gives
            // two fields, the second empty.
            if (m_pos >= m_text.size()) break;
            const char separator = m_text[m_pos++];
            // An empty line is not skipped: it becomes a record with one empty field.
            if (separator == '\n') break;
        }
        // A CR before the line feed belongs to the line end.
        if (!fields.back().empty() && fields.back().back() == '\r' && !m_lastQuoted) fields.back().pop_back();
        return fields;
    }

    // One field, up to the next "," or line feed outside quotes.
    std::string ReadField() {
        std::string field;
        // Quotes count only as the first character of a field; in a"b the quote is plain text.
        // ReadLine uses the flag to keep a CR that stood inside quotes.
        m_lastQuoted = m_pos < m_text.size() && m_text[m_pos] == '"';
        if (m_lastQuoted) {
            ++m_pos;
            // Commas and line feeds are ordinary text in this loop. A quote that is never closed
            // takes in everything to the end.
            while (m_pos < m_text.size()) {
                const char c = m_text[m_pos++];
                if (c != '"') {
                    field += c;
                } else if (m_pos < m_text.size() && m_text[m_pos] == '"') {
                    // A doubled quote stands for one: "a""b" reads as a"b.
                    field += '"';
                    ++m_pos;
                } else {
                    break;
                }
            }
        }
        // Unquoted text, or anything after the closing quote.
        const std::size_t end = std::min(m_text.find_first_of(",\n", m_pos), m_text.size());
        std::string_view rest = m_text.substr(m_pos, end - m_pos);
        // After a closing quote, a lone CR is part of the line end and not of the field.
        if (m_lastQuoted && rest == "\r") rest = {};
        field += rest;
        m_pos = end;
        return field;
    }

    // A view only: the text must outlive the parser, while the records own their strings.
    std::string_view m_text;
    std::size_t m_pos = 0;
    bool m_lastQuoted = false;
};

}  // namespace

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string field = "\"";
    for (char c : text) {
        // For example, a"b,c is written as "a""b,c".
        if (c == '"') field += '"';
        field += c;
    }
    field += '"';
    return field;
}

std::string CsvFileText(std::string_view bytes) {
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    // The mark alone does not decide: if the rest is not valid UTF-8, all the bytes, mark
    // included, go to the code page conversion.
    if (bytes.starts_with(kUtf8Mark) && IsValidUtf8(bytes.substr(kUtf8Mark.size())))
        return std::string(bytes.substr(kUtf8Mark.size()));
    return OutsideTextToUtf8(bytes);
}

const std::string& CCsvRecord::Text(std::size_t column) const {
    return column < m_fields.size() ? m_fields[column] : kEmpty;
}

int CCsvRecord::Integer(std::size_t column) const {
    return TextToInt(Text(column));
}

double CCsvRecord::Double(std::size_t column) const { return TextToDouble(Text(column)); }

// The cast keeps the low 32 bits, so -1 and 4294967295 give the same mask.
uint32_t CCsvRecord::Mask(std::size_t column) const { return static_cast<uint32_t>(TextToInteger(Text(column))); }

CCsvText::CCsvText(std::string_view text) {
    const std::size_t lineEnd = text.find('\n');
    m_header = std::string(text.substr(0, lineEnd));
    if (!m_header.empty() && m_header.back() == '\r') m_header.pop_back();
    // Without a line feed the whole text is the header and there are no records.
    if (lineEnd != std::string_view::npos) m_records = CCsvParser(text).ReadRecords(lineEnd + 1);
}

}  // namespace velmora::tool
