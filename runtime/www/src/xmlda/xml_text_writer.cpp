#include "xmlda/xml_text_writer.h"

#include <array>

namespace velmora::www {
namespace {

enum class Context { kAttribute, kText };

constexpr std::array<const char*, 32> kControls = {
    "&#00;", "&#01;", "&#02;", "&#03;", "&#04;", "&#05;", "&#06;", "&#07;", "&#08;", "&#09;", "&#10;",
    "&#11;", "&#12;", "&#13;", "&#14;", "&#15;", "&#16;", "&#17;", "&#18;", "&#19;", "&#20;", "&#21;",
    "&#22;", "&#23;", "&#24;", "&#25;", "&#26;", "&#27;", "&#28;", "&#29;", "&#30;", "&#31;",
};

// What a byte becomes in a context, or null when it stays as it is.
constexpr const char* Escape(unsigned char c, Context context) {
    if (c < 32) {
        if (context == Context::kText && (c == '\t' || c == '\n' || c == '\r')) return nullptr;
        return kControls[c];
    }
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return context == Context::kText ? "&gt;" : nullptr;
    case '"': return context == Context::kAttribute ? "&quot;" : nullptr;
    default: return nullptr;
    }
}

using EscapeTable = std::array<const char*, 256>;

constexpr EscapeTable MakeEscapeTable(Context context) {
    EscapeTable table{};
    for (size_t c = 0; c < table.size(); ++c) table[c] = Escape(static_cast<unsigned char>(c), context);
    return table;
}

constexpr EscapeTable kAttributeEscapes = MakeEscapeTable(Context::kAttribute);
constexpr EscapeTable kTextEscapes = MakeEscapeTable(Context::kText);

// Appends the value up to its first NUL byte (which the tables mark as a
// byte to escape) with its special bytes escaped.
void AppendEscaped(std::string& out, std::string_view value, const EscapeTable& escapes) {
    size_t plain = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        const char* escaped = escapes[c];
        if (!escaped) continue;
        out.append(value, plain, i - plain);
        if (c == 0) return;
        out += escaped;
        plain = i + 1;
    }
    out.append(value, plain);
}

}  // namespace

void CXmlTextWriter::EndStartTag() {
    if (!m_inStartTag) return;
    m_text += '>';
    m_inStartTag = false;
}

void CXmlTextWriter::Open(std::string_view name) {
    EndStartTag();
    m_text += '<';
    m_text += name;
    m_open.emplace_back(name);
    m_inStartTag = true;
}

void CXmlTextWriter::Attribute(std::string_view name, std::string_view value) {
    m_text += ' ';
    m_text += name;
    m_text += "=\"";
    AppendEscaped(m_text, value, kAttributeEscapes);
    m_text += '"';
}

void CXmlTextWriter::AttributeIfNotEmpty(std::string_view name, std::string_view value) {
    if (!value.empty()) Attribute(name, value);
}

void CXmlTextWriter::Text(std::string_view text) {
    if (text.empty()) return;
    EndStartTag();
    AppendEscaped(m_text, text, kTextEscapes);
}

void CXmlTextWriter::TextElement(std::string_view name, std::string_view text) {
    Open(name);
    Text(text);
    Close();
}

void CXmlTextWriter::Close() {
    if (m_open.empty()) return;
    if (m_inStartTag) {
        m_text += "/>";
        m_inStartTag = false;
    } else {
        m_text += "</";
        m_text += m_open.back();
        m_text += '>';
    }
    m_open.pop_back();
}

void CXmlTextWriter::CloseAll() {
    while (!m_open.empty()) Close();
}

}  // namespace velmora::www
