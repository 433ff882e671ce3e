#pragma once
// An XML document held in memory with a forward-only cursor: a level element,
// a current element in that level and a current child of the current element.
// Text is UTF-8 inside. A document with a DTD or entity declaration is refused.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

class CXmlDocument {
public:
    CXmlDocument();
    ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // Replaces the document; empty text gives an empty document. False (and an
    // empty document, with LastError set) when the text is not well-formed XML.
    bool SetText(std::string_view utf8);
    // The document as UTF-8 text, without declaration unless the document has one.
    std::string GetText() const;
    // The same, one element a line, indented by tabs.
    std::string GetIndentedText() const;
    // True when the document holds no element (nothing loaded, or an empty file).
    bool IsEmpty() const;

    // Detects the encoding (BOM, declaration, UTF-8 validity) and parses; the
    // mark option follows whether the file began with a UTF-8 byte-order mark.
    bool LoadFile(const std::filesystem::path& path);
    // The same for the bytes of a file already read.
    bool LoadBytes(std::string_view bytes);
    // Writes the declaration, in the declaration's encoding (UTF-8 or UTF-16),
    // with a UTF-8 byte-order mark when the mark option is set. Atomic.
    bool SaveFile(const std::filesystem::path& path);
    void SetUtf8Bom(bool on) { m_utf8Bom = on; }
    bool Utf8Bom() const { return m_utf8Bom; }
    const std::string& LastError() const { return m_lastError; }

    void ResetPosition();
    bool FindElement(std::string_view name);
    bool FindChildElement(std::string_view name);
    bool IntoElement();
    bool OutOfElement();

    bool AddElement(std::string_view name, std::string_view text = {});
    bool AddChildElement(std::string_view name, std::string_view text = {});

    bool SetAttribute(std::string_view name, std::string_view text);
    bool SetAttribute(std::string_view name, int value);
    bool SetChildAttribute(std::string_view name, std::string_view text);
    bool SetChildAttribute(std::string_view name, int value);

    std::string GetAttribute(std::string_view name) const;
    std::string GetChildAttribute(std::string_view name) const;
    std::string GetData() const;
    std::string GetChildData() const;
    bool SetData(std::string_view text);

    // Name of the current element / current child, empty when none.
    std::string GetTagName() const;
    std::string GetChildTagName() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
    bool m_utf8Bom = false;
    std::string m_lastError;
};

}  // namespace velmora
