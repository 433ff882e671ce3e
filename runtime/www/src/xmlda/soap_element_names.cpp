#include "xmlda/soap_element_names.h"

#include <string>
#include <string_view>
#include <unordered_map>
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

// The prefixes in scope while the walk descends: each declaration pushes its
// space on the prefix's stack, leaving the element pops it.
class CNamespaceScope {
public:
    void Enter(pugi::xml_node element) {
        std::vector<std::string>& declared = m_declared.emplace_back();
        for (pugi::xml_attribute attribute : element.attributes()) {
            const std::string_view name = attribute.name();
            if (name == "xmlns") {
                declared.emplace_back();
            } else if (name.substr(0, 6) == "xmlns:") {
                declared.emplace_back(name.substr(6));
            } else {
                continue;
            }
            m_bindings[declared.back()].push_back(SpaceOf(attribute.value()));
        }
    }
    void Leave() {
        for (const std::string& prefix : m_declared.back()) {
            auto found = m_bindings.find(prefix);
            found->second.pop_back();
            if (found->second.empty()) m_bindings.erase(found);
        }
        m_declared.pop_back();
    }
    Space Resolve(const std::string& prefix) const {
        const auto found = m_bindings.find(prefix);
        return found == m_bindings.end() ? Space::kOther : found->second.back();
    }

private:
    std::unordered_map<std::string, std::vector<Space>> m_bindings;
    std::vector<std::vector<std::string>> m_declared;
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

void Rename(pugi::xml_node element, const CNamespaceScope& scope) {
    const std::string_view name = element.name();
    const std::size_t colon = name.find(':');
    const std::string prefix(colon == std::string_view::npos ? std::string_view() : name.substr(0, colon));
    const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    switch (scope.Resolve(prefix)) {
    case Space::kEnvelope: element.set_name(("soap:" + std::string(local)).c_str()); return;
    case Space::kXmlDa: element.set_name(std::string(local).c_str()); return;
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
