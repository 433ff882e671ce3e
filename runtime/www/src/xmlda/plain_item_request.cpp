#include "xmlda/plain_item_request.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "common/ascii_case.h"
#include "xmlda/soap_element_names.h"
#include "xmlda/soap_request.h"

namespace velmora::www {
namespace {

// Room for the items taken at once: about one item per this many bytes of a
// request, at most that many items (a longer list grows as it is read).
constexpr std::size_t kBytesPerItem = 32;
constexpr std::size_t kItemsReserved = 1024;

// What an element is to the request, by the element that holds it and its name.
enum class Role : uint8_t { kDocument, kEnvelope, kBody, kOperation, kOptions, kItemList, kItem, kOther };

enum CharClass : uint8_t {
    kNameChar = 1,     // letters, digits, '_', ':', '-', '.'
    kNameStart = 2,    // letters, '_', ':'
    kSpace = 4,        // blank, tab, line feed, carriage return
    kTextStop = 8,     // ends or refuses a text: '<', '&', NUL
    kValueStop = 16,   // ends or refuses an attribute value: the text stops, '"', '\'', tab, line feed, carriage return
};

constexpr std::array<uint8_t, 256> MakeClasses() {
    std::array<uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool start = letter || c == '_' || c == ':';
        uint8_t bits = 0;
        if (start) bits |= kNameStart | kNameChar;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') bits |= kNameChar;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') bits |= kSpace;
        if (c == '<' || c == '&' || c == 0) bits |= kTextStop | kValueStop;
        if (c == '"' || c == '\'' || c == '\t' || c == '\n' || c == '\r') bits |= kValueStop;
        classes[static_cast<std::size_t>(c)] = bits;
    }
    return classes;
}

constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

bool Is(char c, CharClass charClass) { return (kClasses[static_cast<unsigned char>(c)] & charClass) != 0; }

// Where the run of bytes of the class (or of bytes not of it) from `at` ends.
// Free of the reader, so that the loop keeps its place in a register.
const char* SkipClass(const char* at, const char* end, CharClass charClass) {
    while (at != end && Is(*at, charClass)) ++at;
    return at;
}

const char* SkipOthers(const char* at, const char* end, CharClass charClass) {
    while (at != end && !Is(*at, charClass)) ++at;
    return at;
}

class CPlainReader {
public:
    CPlainReader(std::string_view text, std::string_view operation, XmlDaItemRequest& request)
        : m_at(text.data()), m_end(text.data() + text.size()), m_operation(operation), m_request(request) {}

    bool Read() {
        if (!SkipDeclaration()) return false;
        SkipSpace();
        if (Peek() != '<') return false;
        do {
            if (!Tag()) return false;
            if (m_open.empty()) break;
            if (!SkipText()) return false;
        } while (true);
        SkipSpace();
        return m_at == m_end;
    }

private:
    struct OpenElement {
        std::string_view name;
        Role role;
    };

    // The byte `ahead` places on, NUL past the end (a NUL byte is refused anyway).
    char Peek(std::size_t ahead = 0) const {
        return static_cast<std::size_t>(m_end - m_at) > ahead ? m_at[ahead] : '\0';
    }

    void SkipSpace() { m_at = SkipClass(m_at, m_end, kSpace); }

    // "<?xml" and white space, anything but '<' and NUL, then "?>".
    bool SkipDeclaration() {
        constexpr std::string_view kStart = "<?xml";
        if (std::string_view(m_at, static_cast<std::size_t>(m_end - m_at)).substr(0, kStart.size()) != kStart) {
            return Peek() != '<' || Peek(1) != '?';
        }
        m_at += kStart.size();
        if (!Is(Peek(), kSpace)) return false;
        for (; m_at != m_end; ++m_at) {
            if (*m_at == '<' || *m_at == '\0') return false;
            if (*m_at == '?' && Peek(1) == '>') {
                m_at += 2;
                return true;
            }
        }
        return false;
    }

    // Text between tags, up to the next '<'.
    bool SkipText() {
        m_at = SkipOthers(m_at, m_end, kTextStop);
        return Peek() == '<';
    }

    bool Name(std::string_view& name) {
        const char* const start = m_at;
        if (!Is(Peek(), kNameStart)) return false;
        m_at = SkipClass(m_at, m_end, kNameChar);
        name = std::string_view(start, static_cast<std::size_t>(m_at - start));
        return true;
    }

    // A start tag, an empty-element tag or an end tag, from its '<'.
    bool Tag() {
        ++m_at;
        if (Peek() == '/') {
            ++m_at;
            std::string_view name;
            if (!Name(name) || m_open.empty() || name != m_open.back().name || Peek() != '>') return false;
            ++m_at;
            m_open.pop_back();
            return true;
        }
        std::string_view name;
        if (!Name(name)) return false;
        const Role role = RoleOf(m_open.empty() ? Role::kDocument : m_open.back().role, name);
        if (!Attributes(role)) return false;
        if (Peek() == '/') {
            if (Peek(1) != '>') return false;
            m_at += 2;
        } else {
            ++m_at;  // '>'
            m_open.push_back({name, role});
        }
        if (role == Role::kItem) m_request.items.push_back(m_item);
        return true;
    }

    // The first element of each name that the request reads, as the document
    // reader finds it: the envelope and its body by name, the operation as the
    // body's first element of its name, Options and ItemList in any letter case.
    Role RoleOf(Role parent, std::string_view name) {
        switch (parent) {
        case Role::kDocument: return name == "soap:Envelope" ? Role::kEnvelope : Role::kOther;
        case Role::kEnvelope: return First(m_bodySeen, name == "soap:Body") ? Role::kBody : Role::kOther;
        case Role::kBody: return First(m_operationSeen, name == m_operation) ? Role::kOperation : Role::kOther;
        case Role::kOperation:
            if (First(m_optionsSeen, EqualsIgnoreCase(name, "Options"))) return Role::kOptions;
            return First(m_itemListSeen, EqualsIgnoreCase(name, "ItemList")) ? Role::kItemList : Role::kOther;
        case Role::kItemList: return name == "Items" ? Role::kItem : Role::kOther;
        default: return Role::kOther;
        }
    }

    static bool First(bool& seen, bool matches) {
        if (!matches || seen) return false;
        seen = true;
        return true;
    }

    // The attributes up to the tag's '>' or "/>", each after white space.
    bool Attributes(Role role) {
        m_item.itemName = {};
        m_item.clientItemHandle = {};
        std::array<bool, 4> seen{};
        for (;;) {
            const bool spaced = Is(Peek(), kSpace);
            SkipSpace();
            if (Peek() == '>' || Peek() == '/') return true;
            std::string_view name;
            if (!spaced || !Name(name) || Peek() != '=') return false;
            ++m_at;
            const char quote = Peek();
            if (quote != '"' && quote != '\'') return false;
            const char* const start = ++m_at;
            m_at = SkipOthers(m_at, m_end, kValueStop);
            if (Peek() != quote) return false;
            const std::string_view value(start, static_cast<std::size_t>(m_at - start));
            ++m_at;
            if (role == Role::kOptions) TakeOption(name, value, seen);
            if (role == Role::kItem) TakeItemAttribute(name, value, seen);
        }
    }

    // Each option from the first attribute of its name.
    void TakeOption(std::string_view name, std::string_view value, std::array<bool, 4>& seen) {
        XmlDaOptions& options = m_request.options;
        if (name == "ReturnErrorText" && First(seen[0], true)) options.returnErrorText = EqualsIgnoreCase(value, "TRUE");
        if (name == "ReturnItemTime" && First(seen[1], true)) options.returnItemTime = EqualsIgnoreCase(value, "TRUE");
        if (name == "ReturnItemName" && First(seen[2], true)) options.returnItemName = EqualsIgnoreCase(value, "TRUE");
        if (name == "ClientRequestHandle" && First(seen[3], true)) options.clientRequestHandle = value;
    }

    void TakeItemAttribute(std::string_view name, std::string_view value, std::array<bool, 4>& seen) {
        if (name == "ItemName" && First(seen[0], true)) m_item.itemName = value;
        if (name == "ClientItemHandle" && First(seen[1], true)) m_item.clientItemHandle = value;
    }

    const char* m_at;
    const char* const m_end;
    std::string_view m_operation;
    XmlDaItemRequest& m_request;
    std::vector<OpenElement> m_open;
    XmlDaItemReference m_item;
    bool m_bodySeen = false;
    bool m_operationSeen = false;
    bool m_optionsSeen = false;
    bool m_itemListSeen = false;
};

}  // namespace

bool ReadPlainItemRequest(std::string_view text, std::string_view operation, XmlDaItemRequest& request) {
    if (text.empty() || CheckSoapText(text) != SoapReadError::kNone || ElementNamesMayChange(text)) return false;
    request = {};
    request.items.reserve(std::min(text.size() / kBytesPerItem, kItemsReserved));
    return CPlainReader(text, operation, request).Read();
}

}  // namespace velmora::www
