#pragma once
// Register address texts: the address number rule shared with the
// configuration tool, and the tag address grammars of the driver revisions.
// Depends on nothing but the standard library.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::drivers {

// Address modifiers; a value above kModifierBcd is a bit mask in bits 16-31
// with or-bits in bits 0-15.
enum AddressModifier : uint32_t {
    kModifierNone = 0,
    kModifierWriteOnly = 1,
    kModifierHiByte = 2,
    kModifierLoByte = 3,
    kModifierSum = 4,
    kModifierBcd = 5,
};

enum class AddressGrammar {
    kFull,               // number, "0X" hex, WO/HIBYTE/LOBYTE/SUM/BCD, &mask|orbits
    kFullWithoutOrBits,  // as kFull, but "&" takes one binary number (netmbap)
    kDecimal,            // one leading decimal number, nothing else (older revision)
};

struct TagAddress {
    uint16_t address = 0;  // counted from 0, as on the wire
    uint32_t modifier = kModifierNone;
};

class CAddressText {
public:
    explicit CAddressText(std::string text) : m_text(std::move(text)) {}

    const std::string& Text() const { return m_text; }

    // The address number counted from 1, 0 for none: "0X" reads hexadecimal
    // plus 1, anything else its leading decimal number (sign allowed). Case,
    // surrounding and inner blanks are ignored. Saturates instead of wrapping.
    int64_t ToNumber() const;

    // The tag address by a grammar; empty when the text gives no register
    // (no number, 0 or less, beyond 65536, three or more pieces).
    std::optional<TagAddress> ToTagAddress(AddressGrammar grammar) const;

private:
    std::string m_text;
};

// True for a modifier that carries a mask (bits 16-31) and or-bits.
constexpr bool IsMaskModifier(uint32_t modifier) { return modifier > kModifierBcd; }
constexpr uint16_t MaskOf(uint32_t modifier) { return static_cast<uint16_t>(modifier >> 16); }
constexpr uint16_t OrBitsOf(uint32_t modifier) { return static_cast<uint16_t>(modifier & 0xFFFF); }

}  // namespace velmora::drivers
