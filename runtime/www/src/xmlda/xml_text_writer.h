#pragma once
// XML written straight into a text, element by element, byte for byte as
// pugixml's raw output of the same tree: an element without children closes as
// "<name/>"; attribute values escape '&', '<', '"' and every control character
// as "&#NN;"; element text escapes '&', '<', '>' and the control characters
// other than tab, line feed and carriage return. A value ends at a NUL byte.
// The writer grows the text ahead of what it writes; the text is exact again
// once CloseAll has run (or the writer is gone).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::www {

class CXmlTextWriter {
public:
    // Writes on after what the text holds already.
    explicit CXmlTextWriter(std::string& text) : m_text(text), m_used(text.size()) {}
    ~CXmlTextWriter() { CloseAll(); }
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
    // Nothing for an empty text; a text that starts with NUL still ends the
    // start tag, as pugixml's empty text child does.
    void Text(std::string_view text);
    // An element with a text and no attributes.
    void TextElement(std::string_view name, std::string_view text);
    // An element with one attribute of a plain value (as PlainAttribute) and
    // nothing inside.
    void PlainEmptyElement(std::string_view name, std::string_view attribute, std::string_view value);
    void Close();
    // Closes every open element and trims the text to what was written.
    void CloseAll();

private:
    void WriteAttribute(std::string_view name, std::string_view value, bool escape);
    void EndStartTag();
    // Where the next `bytes` bytes go; the text grows when they do not fit.
    char* Room(std::size_t bytes);
    void Grow(std::size_t bytes);
    void Put(char byte);

    std::string& m_text;
    std::size_t m_used;                     // bytes of m_text written; the rest is room
    // Names of the open elements one after the other, innermost last, in the
    // first m_namesUsed bytes (the rest is room); where each one starts.
    std::string m_openNames;
    std::size_t m_namesUsed = 0;
    std::vector<std::size_t> m_openStarts;
    bool m_inStartTag = false;
};

}  // namespace velmora::www
