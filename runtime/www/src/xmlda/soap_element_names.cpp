#include "xmlda/soap_element_names.h"

#include <string>
#include <string_view>
#include <vector>

#include "xmlda/soap_writer.h"

namespace velmora::www {
namespace {

enum class Space { kOther, kEnvelope, kXmlDa };

Space SpaceOf(std::string_view uri) {
    if (uri == kSoap11Namespace || uri == kSoap12Namespace) return Space::kEnvelope;
    if (uri == kXmlDaNamespace) return Space::kXmlDa;
    return Space::kOther;
}

// Whether a declaration of the prefix for the space renames the elements it reaches.
bool BindingRenames(std::string_view prefix, Space space) {
    return (space == Space::kEnvelope && prefix != "soap") || (space == Space::kXmlDa && !prefix.empty());
}

// Whether the text holds the part, looked for by its byte at rareAt, one that
// requests seldom hold.
bool Holds(std::string_view text, std::string_view part, std::size_t rareAt) {
    for (std::size_t at = text.find(part[rareAt], rareAt); at != std::string_view::npos;
         at = text.find(part[rareAt], at + 1)) {
        if (text.substr(at - rareAt, part.size()) == part) return true;
    }
    return false;
}

// Whether the tool's spellings occur in a text: "SOAP-ENV" or "ns1:".
bool HoldsToolSpelling(std::string_view text) { return Holds(text, "SOAP-ENV", 4) || Holds(text, "ns1:", 3); }

// Whether the "xmlns" at the start of the text may be a declaration that renames:
// anything but the plain form with a harmless binding.
bool DeclarationMayRename(std::string_view text) {
    std::string_view rest = text.substr(5);
    std::string_view prefix;
    if (!rest.empty() && rest.front() == ':') {
        const std::size_t end = rest.find_first_of("=\"'<>/ \t\r\n", 1);
        if (end == std::string_view::npos) return true;
        prefix = rest.substr(1, end - 1);
        rest.remove_prefix(end);
    }
    if (rest.substr(0, 2) != "=\"") return true;
    const std::size_t close = rest.find('"', 2);
    if (close == std::string_view::npos) return true;
    const std::string_view uri = rest.substr(2, close - 2);
    return uri.find('&') != std::string_view::npos || BindingRenames(prefix, SpaceOf(uri));
}

// The prefixes in scope while the walk descends: each declaration adds a
// binding tagged with the depth of its element, leaving an element drops the
// bindings of its depth. The prefixes are views of the declaring attributes'
// names, which outlive the walk.
class CNamespaceScope {
public:
    void Enter(pugi::xml_node element, int depth) {
        for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const char* const raw = attribute.name();
            if (raw[0] != 'x') continue;
            const std::string_view name = raw;
            if (name == "xmlns") {
                m_bindings.push_back({std::string_view(), SpaceOf(attribute.value()), depth});
            } else if (name.substr(0, 6) == "xmlns:") {
                m_bindings.push_back({name.substr(6), SpaceOf(attribute.value()), depth});
            }
        }
    }
    void Leave(int depth) {
        while (!m_bindings.empty() && m_bindings.back().depth >= depth) m_bindings.pop_back();
    }
    Space Resolve(std::string_view prefix) const {
        for (auto binding = m_bindings.rbegin(); binding != m_bindings.rend(); ++binding) {
            if (binding->prefix == prefix) return binding->space;
        }
        return Space::kOther;
    }

private:
    struct Binding {
        std::string_view prefix;  // empty for the default namespace
        Space space;
        int depth;
    };
    std::vector<Binding> m_bindings;  // innermost last
};

std::string ToolFormName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        if (name.substr(i, 8) == "SOAP-ENV") {
            out += "soap";
            i += 8;
        } else if (name.substr(i, 4) == "ns1:") {
            i += 4;
        } else {
            out += name[i++];
        }
    }
    return out;
}

// A name that would not change is left as it is: most requests already use the
// runtime's form, and renaming costs a copy.
void Rename(pugi::xml_node element, const CNamespaceScope& scope) {
    const std::string_view name = element.name();
    const std::size_t colon = name.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
    const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    const Space space = scope.Resolve(prefix);
    if (space != Space::kOther) {
        if (BindingRenames(prefix, space)) {
            const std::string renamed = space == Space::kEnvelope ? "soap:" + std::string(local) : std::string(local);
            element.set_name(renamed.c_str());
        }
        return;
    }
    if (HoldsToolSpelling(name)) element.set_name(ToolFormName(name).c_str());
}

}  // namespace

// Walks every element without recursion, so deep nesting costs no stack.
void NormaliseElementNames(pugi::xml_node root) {
    CNamespaceScope scope;
    pugi::xml_node node = root.first_child();
    int depth = 0;
    while (node) {
        if (node.type() == pugi::node_element) {
            scope.Enter(node, depth);
            Rename(node, scope);
            if (node.first_child()) {
                node = node.first_child();
                ++depth;
                continue;
            }
            scope.Leave(depth);
        }
        while (node != root && !node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node != root) scope.Leave(depth);
        }
        if (node == root) break;
        node = node.next_sibling();
    }
}

bool ElementNamesMayChange(std::string_view text) {
    if (HoldsToolSpelling(text)) return true;
    for (std::size_t at = text.find("xmlns"); at != std::string_view::npos; at = text.find("xmlns", at + 5)) {
        if (DeclarationMayRename(text.substr(at))) return true;
    }
    return false;
}

}  // namespace velmora::www
