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

// The prefixes in scope while the walk descends: each declaration adds a
// binding, leaving the element drops the bindings it added. The prefixes are
// views of the declaring attributes' names, which outlive the walk.
class CNamespaceScope {
public:
    void Enter(pugi::xml_node element) {
        m_marks.push_back(m_bindings.size());
        for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const std::string_view name = attribute.name();
            if (name == "xmlns") {
                m_bindings.push_back({std::string_view(), SpaceOf(attribute.value())});
            } else if (name.substr(0, 6) == "xmlns:") {
                m_bindings.push_back({name.substr(6), SpaceOf(attribute.value())});
            }
        }
    }
    void Leave() {
        m_bindings.resize(m_marks.back());
        m_marks.pop_back();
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
    };
    std::vector<Binding> m_bindings;  // innermost last
    std::vector<std::size_t> m_marks;  // bindings in scope before each open element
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
    switch (scope.Resolve(prefix)) {
    case Space::kEnvelope:
        if (prefix != "soap") element.set_name(("soap:" + std::string(local)).c_str());
        return;
    case Space::kXmlDa:
        if (!prefix.empty()) element.set_name(std::string(local).c_str());
        return;
    case Space::kOther: break;
    }
    if (name.find("SOAP-ENV") != std::string_view::npos || name.find("ns1:") != std::string_view::npos) {
        element.set_name(ToolFormName(name).c_str());
    }
}

}  // namespace

// Walks every element without recursion, so deep nesting costs no stack.
void NormaliseElementNames(pugi::xml_node root) {
    CNamespaceScope scope;
    pugi::xml_node node = root.first_child();
    while (node) {
        const bool element = node.type() == pugi::node_element;
        if (element) {
            scope.Enter(node);
            Rename(node, scope);
            if (node.first_child()) {
                node = node.first_child();
                continue;
            }
            scope.Leave();
        }
        while (node != root && !node.next_sibling()) {
            node = node.parent();
            if (node != root) scope.Leave();
        }
        if (node == root) break;
        node = node.next_sibling();
    }
}

}  // namespace velmora::www
