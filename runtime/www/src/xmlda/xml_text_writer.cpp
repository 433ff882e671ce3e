#include "xmlda/xml_text_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "web/reply_charge.h"

namespace velmora::www {
namespace {

enum class Context { kAttribute, kText };

constexpr std::array<std::string_view, 32> kControls = {
    "&#00;", "&#01;", "&#02;", "&#03;", "&#04;", "&#05;", "&#06;", "&#07;", "&#08;", "&#09;", "&#10;",
    "&#11;", "&#12;", "&#13;", "&#14;", "&#15;", "&#16;", "&#17;", "&#18;", "&#19;", "&#20;", "&#21;",
    "&#22;", "&#23;", "&#24;", "&#25;", "&#26;", "&#27;", "&#28;", "&#29;", "&#30;", "&#31;",
};

// How much room the text gains at a time while its capacity lasts.
constexpr std::size_t kRoomStep = 2048;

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

// Writes the value up to its first NUL byte (which the marks count as a byte
// to escape) with its special bytes escaped; answers the end of what it wrote.
// Runs of plain bytes are found first and copied whole.
char* WriteEscaped(char* out, std::string_view value, const EscapeMarks& marks, Context context) {
    const char* at = value.data();
    const char* const end = at + value.size();
    while (true) {
        const char* const plain = at;
        while (at != end && !marks[static_cast<unsigned char>(*at)]) ++at;
        out = detail::CopyBytes(out, plain, static_cast<std::size_t>(at - plain));
        if (at == end || *at == '\0') return out;
        const std::string_view escaped = Escape(static_cast<unsigned char>(*at++), context);
        out = detail::CopyBytes(out, escaped.data(), escaped.size());
    }
}

}  // namespace

void CXmlTextWriter::Grow(std::size_t bytes) {
    if (m_used > m_maxBytes) throw CReplyTooLarge(m_maxBytes);
    // Within the text's capacity the room grows a step at a time, so that only
    // what is about to be written is cleared first; the capacity is used up
    // before the text moves to a larger one.
    const std::size_t needed = m_used + bytes;
    const std::size_t size = needed <= m_text.capacity()
                                 ? std::min(std::max(needed, m_text.size() + kRoomStep), m_text.capacity())
                                 : std::max(m_text.size() * 2, needed);
    // The room ends at the limit, and past it at the write that asked: the
    // next write comes back here.
    const std::size_t capacity = m_text.capacity();
    m_text.resize(needed <= m_maxBytes ? std::min(size, m_maxBytes) : needed);
    if (m_charged && m_text.capacity() > capacity) ChargeReplyGrowth(m_text.capacity() - capacity);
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

void CXmlTextWriter::Attribute(std::string_view name, std::string_view value) {
    char* out = Room(name.size() + value.size() * kMaxEscapeBytes + 4);
    *out++ = ' ';
    out = detail::CopyBytes(out, name.data(), name.size());
    *out++ = '=';
    *out++ = '"';
    out = WriteEscaped(out, value, kAttributeMarks, Context::kAttribute);
    *out++ = '"';
    m_used = static_cast<std::size_t>(out - m_text.data());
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

void CXmlTextWriter::TextElementWithPlainAttribute(std::string_view name, std::string_view attribute,
                                                   std::string_view value, std::string_view text) {
    char* out = Room(2 * name.size() + attribute.size() + value.size() + text.size() * kMaxEscapeBytes + 10);
    if (m_inStartTag) *out++ = '>';
    m_inStartTag = false;
    *out++ = '<';
    out = detail::CopyBytes(out, name.data(), name.size());
    *out++ = ' ';
    out = detail::CopyBytes(out, attribute.data(), attribute.size());
    *out++ = '=';
    *out++ = '"';
    out = detail::CopyBytes(out, value.data(), value.size());
    *out++ = '"';
    if (text.empty()) {
        *out++ = '/';
    } else {
        *out++ = '>';
        out = WriteEscaped(out, text, kTextMarks, Context::kText);
        *out++ = '<';
        *out++ = '/';
        out = detail::CopyBytes(out, name.data(), name.size());
    }
    *out++ = '>';
    m_used = static_cast<std::size_t>(out - m_text.data());
}

void CXmlTextWriter::CloseAll() {
    while (!m_openStarts.empty()) Close();
    // Only ever shortens: a text handed on meanwhile is left alone.
    if (m_text.size() > m_used) m_text.resize(m_used);
    if (m_used > m_maxBytes) throw CReplyTooLarge(m_maxBytes);
}

}  // namespace velmora::www
