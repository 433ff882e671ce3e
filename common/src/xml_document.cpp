/*
 * Wraps a pugixml tree in a cursor interface for reading, building and saving XML. The cursor has
 * three places: a level, a current element among the level's children, and a child of that current
 * element. Searches and insertions move it forward, stepping in and out shifts the three places by
 * one generation, and the attribute and data calls work on wherever it stands. Loading goes from
 * file bytes through decoding to the parser and puts the cursor back at the start. Byte-order mark
 * and UTF-16 declaration are remembered from loading so that saving can write the same kind of
 * file.
 */
#include "common/xml_document.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <pugixml.hpp>

#include "common/file_ops.h"
#include "xml_encoding.h"

namespace velmora {

// The tree and the cursor into it. The node handles do not own anything and point into doc, so
// they have to be reset whenever doc is emptied or reloaded.
struct CXmlDocument::State {
    pugi::xml_document doc;
    pugi::xml_node level;    // the element whose children the searches walk
    pugi::xml_node current;  // current element in the level, or none
    pugi::xml_node child;    // current child of the current element, or none
    bool utf16 = false;      // the declaration names UTF-16

    void Reset() {
        // The document node itself is the top level, which makes the root element the first thing
        // a search can find.
        level = doc;
        current = {};
        child = {};
    }
};

namespace {

// pugixml drops declarations and document types by default. The declaration is kept so that saving
// can rewrite it in place, the document type so that HasDoctype can see and refuse it.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype;

// Next element named `name` after `from` among `parent`'s children (from the first when `from` is empty).
pugi::xml_node NextElement(pugi::xml_node parent, pugi::xml_node from, std::string_view name) {
    // Starting behind the previous hit makes repeated calls walk through all elements of the same
    // name.
    for (pugi::xml_node n = from ? from.next_sibling() : parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && name == n.name()) return n;
    }
    return {};
}

bool HasDoctype(const pugi::xml_document& doc) {
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_doctype) return true;
    }
    return false;
}

int CountRootElements(const pugi::xml_document& doc) {
    int count = 0;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) count += n.type() == pugi::node_element;
    return count;
}

pugi::xml_node AddAfter(pugi::xml_node parent, pugi::xml_node after, std::string_view name, std::string_view text) {
    // Without a position the new element goes to the end of the parent's children; with one it
    // goes directly behind it, so successive additions keep their order.
    pugi::xml_node node = after ? parent.insert_child_after(pugi::node_element, after)
                                : parent.append_child(pugi::node_element);
    if (!node) return node;
    node.set_name(std::string(name).c_str());
    // Empty text adds no text node, so the element is written without content.
    if (!text.empty()) node.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
    return node;
}

bool SetNodeAttribute(pugi::xml_node node, std::string_view name, std::string_view text) {
    if (!node) return false;
    const std::string key(name);
    pugi::xml_attribute attr = node.attribute(key.c_str());
    // An existing attribute is overwritten in its place; a new one is added only when the name is
    // not there yet.
    if (!attr) attr = node.append_attribute(key.c_str());
    return attr.set_value(std::string(text).c_str());
}

std::string NodeAttribute(pugi::xml_node node, std::string_view name) {
    if (!node) return {};
    return node.attribute(std::string(name).c_str()).value();
}

void WriteDeclaration(pugi::xml_document& doc, bool utf16) {
    pugi::xml_node decl = doc.first_child();
    if (!decl || decl.type() != pugi::node_declaration) decl = doc.prepend_child(pugi::node_declaration);
    // All attributes of a loaded declaration are dropped, so the encoding written here is the one
    // SaveFile uses.
    decl.remove_attributes();
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = utf16 ? "UTF-16" : "UTF-8";
}

}  // namespace

CXmlDocument::CXmlDocument() : m_state(std::make_unique<State>()) { m_state->Reset(); }
CXmlDocument::~CXmlDocument() = default;

// Replaces the whole document and resets the cursor. Empty text is accepted and gives an empty
// document. On failure nothing of the old or new content remains, only the error text.
bool CXmlDocument::SetText(std::string_view utf8) {
    State& s = *m_state;
    s.doc.reset();
    s.Reset();
    s.utf16 = false;
    m_lastError.clear();
    if (utf8.empty()) return true;
    const pugi::xml_parse_result result = s.doc.load_buffer(utf8.data(), utf8.size(), kParseOptions,
                                                            pugi::encoding_utf8);
    if (!result) {
        m_lastError = std::string(result.description()) + " at offset " + std::to_string(result.offset);
    } else if (HasDoctype(s.doc)) {
        m_lastError = "document type declarations are not accepted";
    } else if (CountRootElements(s.doc) != 1) {
        m_lastError = "a document needs exactly one root element";
    }
    if (!m_lastError.empty()) {
        // A refused text may have been parsed completely, so the tree is emptied again and the
        // cursor taken off its nodes.
        s.doc.reset();
        s.Reset();
        return false;
    }
    // Matches at the start of the name only, so utf-16le and utf-16be count as well. The text
    // itself is UTF-8 by now; the flag only matters for saving.
    s.utf16 = xml::DeclaredEncoding(utf8).rfind("utf-16", 0) == 0;
    return true;
}

std::string CXmlDocument::GetText() const {
    std::ostringstream out;
    m_state->doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

bool CXmlDocument::IsEmpty() const { return CountRootElements(m_state->doc) == 0; }

std::string CXmlDocument::GetIndentedText() const {
    std::ostringstream out;
    m_state->doc.save(out, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

bool CXmlDocument::LoadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        m_lastError = "cannot open " + path.string();
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadBytes(bytes);
}

bool CXmlDocument::LoadBytes(std::string_view bytes) {
    // Noted before decoding, because the decoded text no longer has the mark.
    m_utf8Bom = bytes.rfind("\xEF\xBB\xBF", 0) == 0;  // saved back the way it came
    std::string error;
    const auto text = xml::DecodeFileBytes(bytes, error);
    if (!text) {
        // Empties the document first, since SetText also clears the error that is set next.
        SetText({});
        m_lastError = error;
        return false;
    }
    return SetText(*text);
}

bool CXmlDocument::SaveFile(const std::filesystem::path& path) {
    State& s = *m_state;
    // Changes the tree in memory too: a document without a declaration has one afterwards. The
    // cursor is not moved.
    WriteDeclaration(s.doc, s.utf16);
    std::ostringstream out;
    if (s.utf16) {
        // UTF-16 is written as little endian with a byte-order mark, whichever byte order was
        // loaded.
        s.doc.save(out, "\t", pugi::format_default | pugi::format_write_bom, pugi::encoding_utf16_le);
    } else {
        if (m_utf8Bom) out << "\xEF\xBB\xBF";
        s.doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    }
    // The complete text is built in memory first, so the file is only touched once the output is
    // ready.
    if (!WriteFileAtomically(path, out.str())) {
        m_lastError = "cannot write " + path.string();
        return false;
    }
    return true;
}

void CXmlDocument::ResetPosition() { m_state->Reset(); }

// Moves on to the next element of that name in the level, never back to earlier ones;
// ResetPosition starts over from the top. When nothing is found the cursor stays where it was.
bool CXmlDocument::FindElement(std::string_view name) {
    State& s = *m_state;
    const pugi::xml_node found = NextElement(s.level, s.current, name);
    if (!found) return false;
    s.current = found;
    // The child position belonged to the previous element and would make a child search start
    // under the wrong parent.
    s.child = {};
    return true;
}

bool CXmlDocument::FindChildElement(std::string_view name) {
    State& s = *m_state;
    if (!s.current) return false;
    const pugi::xml_node found = NextElement(s.current, s.child, name);
    if (!found) return false;
    s.child = found;
    return true;
}

// Makes the current element the level and its current child the current element. If no child was
// chosen, current is empty and the next FindElement starts at the first child.
bool CXmlDocument::IntoElement() {
    State& s = *m_state;
    if (!s.current) return false;
    s.level = s.current;
    s.current = s.child;
    s.child = {};
    return true;
}

// The reverse of IntoElement: the level just left becomes the current element again, and the
// element that was current inside it becomes its child. Fails at the document level, which has no
// parent.
bool CXmlDocument::OutOfElement() {
    State& s = *m_state;
    if (s.level == s.doc) return false;
    s.child = s.current;
    s.current = s.level;
    s.level = s.level.parent();
    return true;
}

// Inserts behind the current element and makes the new one current, so that attributes and
// children can be added to it right away.
bool CXmlDocument::AddElement(std::string_view name, std::string_view text) {
    State& s = *m_state;
    const pugi::xml_node node = AddAfter(s.level, s.current, name, text);
    if (!node) return false;
    s.current = node;
    s.child = {};
    return true;
}

bool CXmlDocument::AddChildElement(std::string_view name, std::string_view text) {
    State& s = *m_state;
    if (!s.current) return false;
    const pugi::xml_node node = AddAfter(s.current, s.child, name, text);
    if (!node) return false;
    s.child = node;
    return true;
}

bool CXmlDocument::SetAttribute(std::string_view name, std::string_view text) {
    return SetNodeAttribute(m_state->current, name, text);
}
bool CXmlDocument::SetAttribute(std::string_view name, int value) {
    return SetAttribute(name, std::to_string(value));
}
bool CXmlDocument::SetChildAttribute(std::string_view name, std::string_view text) {
    return SetNodeAttribute(m_state->child, name, text);
}
bool CXmlDocument::SetChildAttribute(std::string_view name, int value) {
    return SetChildAttribute(name, std::to_string(value));
}

std::string CXmlDocument::GetAttribute(std::string_view name) const {
    return NodeAttribute(m_state->current, name);
}
std::string CXmlDocument::GetChildAttribute(std::string_view name) const {
    return NodeAttribute(m_state->child, name);
}
// Without a current element pugixml gives an empty string here, so missing and empty data look the
// same.
std::string CXmlDocument::GetData() const { return m_state->current.text().get(); }
std::string CXmlDocument::GetChildData() const { return m_state->child.text().get(); }

bool CXmlDocument::SetData(std::string_view text) {
    if (!m_state->current) return false;
    return m_state->current.text().set(std::string(text).c_str());
}

std::string CXmlDocument::GetTagName() const { return m_state->current.name(); }
std::string CXmlDocument::GetChildTagName() const { return m_state->child.name(); }

}  // namespace velmora
