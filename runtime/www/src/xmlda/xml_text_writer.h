#pragma once
// XML written straight into a text, element by element, byte for byte as
// pugixml's raw output of the same tree: an element without children closes as
// "<name/>"; attribute values escape '&', '<', '"' and every control character
// as "&#NN;"; element text escapes '&', '<', '>' and the control characters
// other than tab, line feed and carriage return. A value ends at a NUL byte.
// The writer grows the text ahead of what it writes; the text is exact again
// once CloseAll has run (or the writer is gone). A writer with a limit throws
// CReplyTooLarge once the text has grown past it: at the latest when it next
// needs room, or in CloseAll.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <limits>
#include <vector>

#include "web/reply_limit.h"

namespace velmora::www {

namespace detail {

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

}  // namespace detail

// Whether a text's growth is charged to the reply budget (ChargeReplyGrowth):
// a reply's text is; a piece of one, which its holder charges once it is
// kept, is not.
enum class ReplyCharge { kCharged, kUncharged };

// The writers a reply calls for every item are defined inline below.
class CXmlTextWriter {
public:
    static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

    // Writes on after what the text holds already; the text holds at most
    // maxBytes bytes.
    explicit CXmlTextWriter(std::string& text, std::size_t maxBytes = kNoLimit,
                            ReplyCharge charge = ReplyCharge::kCharged)
        : m_text(text), m_used(text.size()), m_maxBytes(maxBytes), m_charged(charge == ReplyCharge::kCharged) {}
    // Closes what is open, past the limit and uncharged to the reply budget
    // too: a destructor never throws.
    ~CXmlTextWriter() {
        m_maxBytes = kNoLimit;
        m_charged = false;
        CloseAll();
    }
    CXmlTextWriter(const CXmlTextWriter&) = delete;
    CXmlTextWriter& operator=(const CXmlTextWriter&) = delete;

    void Open(std::string_view name);
    // Only while the start tag of the innermost element is still open, that is
    // before its first child or text.
    void Attribute(std::string_view name, std::string_view value);
    // The same for a value that holds no byte escaping would change (fixed
    // texts, numbers, time stamps): written as it is, without a look at its bytes.
    void PlainAttribute(std::string_view name, std::string_view value);
    void AttributeIfNotEmpty(std::string_view name, std::string_view value);
    // Attributes that this writer's attribute calls wrote before, as they are.
    void RawAttributes(std::string_view attributes);
    // A whole element that this writer's calls wrote before, as it is.
    void RawElement(std::string_view element);
    // Nothing for an empty text; a text that starts with NUL still ends the
    // start tag, as pugixml's empty text child does.
    void Text(std::string_view text);
    // An element with a text and no attributes.
    void TextElement(std::string_view name, std::string_view text);
    // An element with one attribute of a plain value (as PlainAttribute) and a
    // text, written as Open, PlainAttribute, Text and Close write it.
    void TextElementWithPlainAttribute(std::string_view name, std::string_view attribute, std::string_view value,
                                       std::string_view text);
    // An element with one attribute of a plain value (as PlainAttribute) and
    // nothing inside.
    void PlainEmptyElement(std::string_view name, std::string_view attribute, std::string_view value);
    void Close();
    // Closes every open element and trims the text to what was written.
    void CloseAll();
    std::size_t Written() const { return m_used; }

private:
    // Room for the names of the open elements that replies nest.
    static constexpr std::size_t kNameRoom = 256;

    void EndStartTag();
    // Where the next `bytes` bytes go; the text grows when they do not fit.
    char* Room(std::size_t bytes);
    void Grow(std::size_t bytes);
    void Put(char byte);

    std::string& m_text;
    std::size_t m_used;                     // bytes of m_text written; the rest is room
    std::size_t m_maxBytes;
    // Names of the open elements one after the other, innermost last, in the
    // first m_namesUsed bytes (the rest is room); where each one starts.
    std::string m_openNames;
    std::size_t m_namesUsed = 0;
    std::vector<std::size_t> m_openStarts;
    bool m_inStartTag = false;
    bool m_charged;
};

inline char* CXmlTextWriter::Room(std::size_t bytes) {
    if (m_text.size() - m_used < bytes) Grow(bytes);
    return m_text.data() + m_used;
}

inline void CXmlTextWriter::Open(std::string_view name) {
    char* out = Room(name.size() + 2);
    if (m_inStartTag) *out++ = '>';
    *out++ = '<';
    out = detail::CopyBytes(out, name.data(), name.size());
    m_used = static_cast<std::size_t>(out - m_text.data());
    if (m_openNames.size() - m_namesUsed < name.size()) {
        m_openNames.resize(std::max({m_openNames.size() * 2, m_namesUsed + name.size(), kNameRoom}));
    }
    detail::CopyBytes(m_openNames.data() + m_namesUsed, name.data(), name.size());
    m_openStarts.push_back(m_namesUsed);
    m_namesUsed += name.size();
    m_inStartTag = true;
}

inline void CXmlTextWriter::PlainAttribute(std::string_view name, std::string_view value) {
    char* out = Room(name.size() + value.size() + 4);
    *out++ = ' ';
    out = detail::CopyBytes(out, name.data(), name.size());
    *out++ = '=';
    *out++ = '"';
    out = detail::CopyBytes(out, value.data(), value.size());
    *out++ = '"';
    m_used = static_cast<std::size_t>(out - m_text.data());
}

inline void CXmlTextWriter::RawAttributes(std::string_view attributes) {
    char* out = Room(attributes.size());
    out = detail::CopyBytes(out, attributes.data(), attributes.size());
    m_used = static_cast<std::size_t>(out - m_text.data());
}

inline void CXmlTextWriter::RawElement(std::string_view element) {
    char* out = Room(element.size() + 1);
    if (m_inStartTag) *out++ = '>';
    m_inStartTag = false;
    out = detail::CopyBytes(out, element.data(), element.size());
    m_used = static_cast<std::size_t>(out - m_text.data());
}

inline void CXmlTextWriter::PlainEmptyElement(std::string_view name, std::string_view attribute,
                                              std::string_view value) {
    char* out = Room(name.size() + attribute.size() + value.size() + 8);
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
    *out++ = '/';
    *out++ = '>';
    m_used = static_cast<std::size_t>(out - m_text.data());
}

inline void CXmlTextWriter::Close() {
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
        out = detail::CopyBytes(out, name.data(), name.size());
        *out++ = '>';
    }
    m_used = static_cast<std::size_t>(out - m_text.data());
    m_namesUsed = start;
    m_openStarts.pop_back();
}

}  // namespace velmora::www
