#pragma once
// XML written straight into a text, element by element, byte for byte as
// pugixml's raw output of the same tree: an element without children closes as
// "<name/>"; attribute values escape '&', '<', '"' and every control character
// as "&#NN;"; element text escapes '&', '<', '>' and the control characters
// other than tab, line feed and carriage return. A value ends at a NUL byte.
#include <string>
#include <string_view>
#include <vector>

namespace velmora::www {

class CXmlTextWriter {
public:
    explicit CXmlTextWriter(std::string& text) : m_text(text) {}

    void Open(std::string_view name);
    // Only while the start tag of the innermost element is still open, that is
    // before its first child or text.
    void Attribute(std::string_view name, std::string_view value);
    void AttributeIfNotEmpty(std::string_view name, std::string_view value);
    // Nothing for an empty text; a text that starts with NUL still ends the
    // start tag, as pugixml's empty text child does.
    void Text(std::string_view text);
    // An element with a text and no attributes.
    void TextElement(std::string_view name, std::string_view text);
    void Close();
    void CloseAll();

private:
    void EndStartTag();

    std::string& m_text;
    std::vector<std::string> m_open;  // names of the open elements, innermost last
    bool m_inStartTag = false;
};

}  // namespace velmora::www
