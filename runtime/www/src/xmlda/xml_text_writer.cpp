#include "xmlda/xml_text_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace velmora::www {
namespace {

enum class Context { kAttribute, kText };

constexpr std::array<std::string_view, 32> kControls = {
    "&#00;", "&#01;", "&#02;", "&#03;", "&#04;", "&#05;", "&#06;", "&#07;", "&#08;", "&#09;", "&#10;",
    "&#11;", "&#12;", "&#13;", "&#14;", "&#15;", "&#16;", "&#17;", "&#18;", "&#19;", "&#20;", "&#21;",
    "&#22;", "&#23;", "&#24;", "&#25;", "&#26;", "&#27;", "&#28;", "&#29;", "&#30;", "&#31;",
};

// The longest text a byte becomes.
constexpr std::size_t kMaxEscapeBytes = 6;

// What a byte becomes in a context; empty when it stays as it is.
constexpr std::string_view Escape(unsigned char c, Context context) {
    if (c < 32) {
        if (context == Context::kText && (c == '\t' || c == '\n' || c == '\r')) return {};
        return kControls[c];
    }
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return context == Context::kText ? "&gt;" : std::string_view();
    case '"': return context == Context::kAttribute ? "&quot;" : std::string_view();
    default: return {};
    }
}

using EscapeTable = std::array<std::string_view, 256>;

constexpr EscapeTable MakeEscapeTable(Context context) {
    EscapeTable table{};
    for (std::size_t c = 0; c < table.size(); ++c) table[c] = Escape(static_cast<unsigned char>(c), context);
    return table;
}

constexpr EscapeTable kAttributeEscapes = MakeEscapeTable(Context::kAttribute);
constexpr EscapeTable kTextEscapes = MakeEscapeTable(Context::kText);

// Writes the value up to its first NUL byte (which the tables mark as a byte
// to escape) with its special bytes escaped; answers the end of what it wrote.
// Runs of plain bytes are found first and copied whole.
char* WriteEscaped(char* out, std::string_view value, const EscapeTable& escapes) {
    const char* at = value.data();
    const char* const end = at + value.size();
    while (true) {
        const char* const plain = at;
        while (at != end && escapes[static_cast<unsigned char>(*at)].empty()) ++at;
        std::memcpy(out, plain, static_cast<std::size_t>(at - plain));
        out += at - plain;
        if (at == end || *at == '\0') return out;
        const std::string_view escaped = escapes[static_cast<unsigned char>(*at++)];
        std::memcpy(out, escaped.data(), escaped.size());
        out += escaped.size();
    }
}

}  // namespace

char* CXmlTextWriter::Room(std::size_t bytes) {
    if (m_text.size() - m_used < bytes) Grow(bytes);
    return m_text.data() + m_used;
}

void CXmlTextWriter::Grow(std::size_t bytes) {
    m_text.resize(std::max({m_text.size() * 2, m_used + bytes, m_text.capacity()}));
}

void CXmlTextWriter::Put(std::string_view bytes) {
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    m_used += bytes.size();
}

void CXmlTextWriter::Put(char byte) {
    *Room(1) = byte;
    ++m_used;
}

void CXmlTextWriter::EndStartTag() {
    if (!m_inStartTag) return;
    Put('>');
    m_inStartTag = false;
}

void CXmlTextWriter::Open(std::string_view name) {
    EndStartTag();
    Put('<');
    Put(name);
    m_openStarts.push_back(m_openNames.size());
    m_openNames.append(name.data(), name.size());
    m_inStartTag = true;
}

void CXmlTextWriter::Attribute(std::string_view name, std::string_view value) {
    char* out = Room(name.size() + value.size() * kMaxEscapeBytes + 4);
    *out++ = ' ';
    std::memcpy(out, name.data(), name.size());
    out += name.size();
    *out++ = '=';
    *out++ = '"';
    out = WriteEscaped(out, value, kAttributeEscapes);
    *out++ = '"';
    m_used = static_cast<std::size_t>(out - m_text.data());
}

void CXmlTextWriter::AttributeIfNotEmpty(std::string_view name, std::string_view value) {
    if (!value.empty()) Attribute(name, value);
}

void CXmlTextWriter::Text(std::string_view text) {
    if (text.empty()) return;
    EndStartTag();
    const char* const end = WriteEscaped(Room(text.size() * kMaxEscapeBytes), text, kTextEscapes);
    m_used = static_cast<std::size_t>(end - m_text.data());
}

void CXmlTextWriter::TextElement(std::string_view name, std::string_view text) {
    Open(name);
    Text(text);
    Close();
}

void CXmlTextWriter::Close() {
    if (m_openStarts.empty()) return;
    const std::size_t start = m_openStarts.back();
    if (m_inStartTag) {
        Put("/>");
        m_inStartTag = false;
    } else {
        Put("</");
        Put(std::string_view(m_openNames).substr(start));
        Put('>');
    }
    m_openNames.resize(start);
    m_openStarts.pop_back();
}

void CXmlTextWriter::CloseAll() {
    while (!m_openStarts.empty()) Close();
    // Only ever shortens: a text handed on meanwhile is left alone.
    if (m_text.size() > m_used) m_text.resize(m_used);
}

}  // namespace velmora::www
