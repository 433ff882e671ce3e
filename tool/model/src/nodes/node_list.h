#pragma once
// An ordered list of child nodes that owns them. Sibling names are compared
// without regard to case for uniqueness, and exactly by the lookups.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/ascii_case.h"
#include "text/unique_name.h"

namespace velmora::tool {

template <class Node>
class CNodeList {
public:
    // Appends a non-null node; true when appended.
    bool AddItem(std::unique_ptr<Node> node) {
        if (!node) return false;
        m_nodes.push_back(std::move(node));
        return true;
    }

    // The first node whose name equals the text without regard to case.
    Node* FindByName(std::string_view name) const {
        const auto found = std::ranges::find_if(m_nodes, [&](const auto& node) { return EqualsIgnoreCase(node->Name, name); });
        return found == m_nodes.end() ? nullptr : found->get();
    }
    // The first node whose name equals the text exactly.
    Node* FindExact(std::string_view name) const {
        const auto found = std::ranges::find_if(m_nodes, [&](const auto& node) { return node->Name == name; });
        return found == m_nodes.end() ? nullptr : found->get();
    }

    // Takes the node off the list and hands it over; null when it is not there.
    std::unique_ptr<Node> Take(const Node* node) {
        const auto found = std::ranges::find_if(m_nodes, [&](const auto& item) { return item.get() == node; });
        if (found == m_nodes.end()) return nullptr;
        std::unique_ptr<Node> taken = std::move(*found);
        m_nodes.erase(found);
        return taken;
    }
    // Takes the node off the list and deletes it; false when it is not there.
    bool RemoveAndDelete(const Node* node) { return Take(node) != nullptr; }
    // Takes the first node off the list; null when the list is empty.
    std::unique_ptr<Node> TakeFirst() { return m_nodes.empty() ? nullptr : Take(m_nodes.front().get()); }

    // True when the name is unique among the nodes on return (MakeUniqueText).
    bool MakeUniqueName(std::string& name) const {
        return MakeUniqueText(name, [this](std::string_view candidate) { return FindByName(candidate) != nullptr; });
    }

    std::size_t GetCount() const { return m_nodes.size(); }
    bool IsEmpty() const { return m_nodes.empty(); }
    Node* GetAt(std::size_t index) const { return m_nodes.at(index).get(); }
    Node* GetLast() const { return m_nodes.empty() ? nullptr : m_nodes.back().get(); }

    // Iteration over the nodes as plain pointers.
    class Iterator {
    public:
        using Inner = typename std::vector<std::unique_ptr<Node>>::const_iterator;
        using difference_type = std::ptrdiff_t;
        using value_type = Node*;
        Iterator() = default;
        explicit Iterator(Inner inner) : m_inner(inner) {}
        Node* operator*() const { return m_inner->get(); }
        Iterator& operator++() {
            ++m_inner;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++m_inner;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_inner == other.m_inner; }

    private:
        Inner m_inner;
    };
    Iterator begin() const { return Iterator(m_nodes.begin()); }
    Iterator end() const { return Iterator(m_nodes.end()); }

private:
    std::vector<std::unique_ptr<Node>> m_nodes;
};

}  // namespace velmora::tool
