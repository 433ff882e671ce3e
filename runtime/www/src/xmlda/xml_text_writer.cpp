#include "xmlda/xml_text_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace velmora::www {
namespace {

enum class Context { kAttribute, kText };

constexpr std::array<std::string_view, 32> kControls = {
    "&#00;", "&#01;", "&#02;", "&#03;", "&#04;", "&#05;", "&#06;", "&#07;", "&#08;", "&#09;", "&#10;",
    "&#11;", "&#12;", "&#13;", "&#14;", "&#15;", "&#16;", "&#17;", "&#18;", "&#19;", "&#20;", "&#21;",
    "&#22;", "&#23;", "&#24;", "&#25;", "&#26;", "&#27;", "&#28;", "&#29;", "&#30;", "&#31;",
};

// Room for the names of the open elements that replies nest.
constexpr std::size_t kNameRoom = 256;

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

// Per context, the bytes that escaping changes (NUL included, where a value ends).
using EscapeMarks = std::array<bool, 256>;

constexpr EscapeMarks MakeEscapeMarks(Context context) {
    EscapeMarks marks{};
    for (std::size_t c = 0; c < marks.size(); ++c) marks[c] = !Escape(static_cast<unsigned char>(c), context).empty();
    return marks;
}

constexpr EscapeMarks kAttributeMarks = MakeEscapeMarks(Context::kAttribute);
constexpr EscapeMarks kTextMarks = MakeEscapeMarks(Context::kText);

// Copies sizeof(Word) to 2 * sizeof(Word) bytes as two words that may overlap.
template <typename Word>
void CopyTwoWords(char* out, const char* from, std::size_t size) {
    Word head;
    Word tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + size - sizeof tail, sizeof tail);
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + size - sizeof tail, &tail, sizeof tail);
}

// Copies a few bytes without a call; the many short names and values of a
// reply cost less so than through memcpy's dispatch. Writes exactly `size` bytes.
inline char* CopyBytes(char* out, const char* from, std::size_t size) {
    if (size > 16) {
        std::memcpy(out, from, size);
    } else if (size >= 8) {
        CopyTwoWords<uint64_t>(out, from, size);
    } else if (size >= 4) {
        CopyTwoWords<uint32_t>(out, from, size);
    } else {
        for (std::size_t i = 0; i < size; ++i) out[i] = from[i];
    }
    return out + size;
}

// Writes the value up to its first NUL byte (which the marks count as a byte
// to escape) with its special bytes escaped; answers the end of what it wrote.
// Runs of plain bytes are found first and copied whole.
char* WriteEscaped(char* out, std::string_view value, const EscapeMarks& marks, Context context) {
    const char* at = value.data();
    const char* const end = at + value.size();
    while (true) {
        const char* const plain = at;
        while (at != end && !marks[static_cast<unsigned char>(*at)]) ++at;
        out = CopyBytes(out, plain, static_cast<std::size_t>(at - plain));
        if (at == end || *at == '\0') return out;
        const std::string_view escaped = Escape(static_cast<unsigned char>(*at++), context);
        out = CopyBytes(out, escaped.data(), escaped.size());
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
    char* out = Room(name.size() + 2);
    if (m_inStartTag) *out++ = '>';
    *out++ = '<';
    out = CopyBytes(out, name.data(), name.size());
    m_used = static_cast<std::size_t>(out - m_text.data());
    if (m_openNames.size() - m_namesUsed < name.size()) {
        m_openNames.resize(std::max({m_openNames.size() * 2, m_namesUsed + name.size(), kNameRoom}));
    }
    CopyBytes(m_openNames.data() + m_namesUsed, name.data(), name.size());
    m_openStarts.push_back(m_namesUsed);
    m_namesUsed += name.size();
    m_inStartTag = true;
}

void CXmlTextWriter::WriteAttribute(std::string_view name, std::string_view value, bool escape) {
    char* out = Room(name.size() + value.size() * (escape ? kMaxEscapeBytes : 1) + 4);
    *out++ = ' ';
    out = CopyBytes(out, name.data(), name.size());
    *out++ = '=';
    *out++ = '"';
    out = escape ? WriteEscaped(out, value, kAttributeMarks, Context::kAttribute)
                 : CopyBytes(out, value.data(), value.size());
    *out++ = '"';
    m_used = static_cast<std::size_t>(out - m_text.data());
}

void CXmlTextWriter::Attribute(std::string_view name, std::string_view value) { WriteAttribute(name, value, true); }

void CXmlTextWriter::PlainAttribute(std::string_view name, std::string_view value) {
    WriteAttribute(name, value, false);
}

void CXmlTextWriter::AttributeIfNotEmpty(std::string_view name, std::string_view value) {
    if (!value.empty()) Attribute(name, value);
}

void CXmlTextWriter::Text(std::string_view text) {
    if (text.empty()) return;
    EndStartTag();
    const char* const end =
        WriteEscaped(Room(text.size() * kMaxEscapeBytes), text, kTextMarks, Context::kText);
    m_used = static_cast<std::size_t>(end - m_text.data());
}

void CXmlTextWriter::TextElement(std::string_view name, std::string_view text) {
    Open(name);
    Text(text);
    Close();
}

void CXmlTextWriter::PlainEmptyElement(std::string_view name, std::string_view attribute, std::string_view value) {
    char* out = Room(name.size() + attribute.size() + value.size() + 8);
    if (m_inStartTag) *out++ = '>';
    m_inStartTag = false;
    *out++ = '<';
    out = CopyBytes(out, name.data(), name.size());
    *out++ = ' ';
    out = CopyBytes(out, attribute.data(), attribute.size());
    *out++ = '=';
    *out++ = '"';
    out = CopyBytes(out, value.data(), value.size());
    *out++ = '"';
    *out++ = '/';
    *out++ = '>';
    m_used = static_cast<std::size_t>(out - m_text.data());
}

void CXmlTextWriter::Close() {
    if (m_openStarts.empty()) return;
    const std::size_t start = m_openStarts.back();
    const std::string_view name(m_openNames.data() + start, m_namesUsed - start);
    char* out = Room(name.size() + 3);
    if (m_inStartTag) {
        *out++ = '/';
        *out++ = '>';
        m_inStartTag = false;
    } else {
        *out++ = '<';
        *out++ = '/';
        out = CopyBytes(out, name.data(), name.size());
        *out++ = '>';
    }
    m_used = static_cast<std::size_t>(out - m_text.data());
    m_namesUsed = start;
    m_openStarts.pop_back();
}

void CXmlTextWriter::CloseAll() {
    while (!m_openStarts.empty()) Close();
    // Only ever shortens: a text handed on meanwhile is left alone.
    if (m_text.size() > m_used) m_text.resize(m_used);
}

}  // namespace velmora::www
