/*
 * Turns register address texts into numbers counted from 1, and into 0-based wire addresses with
 * an optional modifier. ToTagAddress splits the text at dots, hands the first piece to ToNumber,
 * checks the range and reads the second piece as a keyword or bit mask; the decimal grammar skips
 * the splitting and reads one leading number. The helpers stop at the first character they cannot
 * use instead of failing, so a bad text shows up as number 0 or as no modifier.
 */
#include "framework/address_text.h"

#include <array>
#include <cctype>
#include <limits>
#include <vector>

namespace velmora::drivers {
namespace {

// Numbers stop growing here. The limit lies far above 65536, so an overlong number is still
// rejected as out of range instead of wrapping round to a valid address.
constexpr int64_t kNumberLimit = std::numeric_limits<int32_t>::max();
constexpr int64_t kHighestAddressNumber = 0x10000;  // address 0xFFFF counted from 1

// The cast is needed because std::isspace is undefined for negative values, which a plain char
// above 0x7F can have.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Accumulates digits, saturating at kNumberLimit.
void AddDigit(int64_t& value, int base, int digit) {
    // The old value is at most 2147483647, so even times 16 plus 15 it fits easily in 64 bits
    // before it is cut back.
    value = value * base + digit;
    if (value > kNumberLimit) value = kNumberLimit;
}

// Leading decimal number with an optional sign; 0 when there is none.
int64_t LeadingDecimal(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) AddDigit(value, 10, text[i] - '0');
    return negative ? -value : value;
}

int64_t LeadingHex(std::string_view text) {
    int64_t value = 0;
    for (size_t i = 0; i < text.size() && HexDigit(text[i]) >= 0; ++i) AddDigit(value, 16, HexDigit(text[i]));
    return value;
}

// Binary digits up to the first other character, low 16 bits.
uint16_t LeadingBinary(std::string_view text) {
    // Older bits drop out at the top, so of 17 digits the last 16 count.
    uint32_t value = 0;
    for (size_t i = 0; i < text.size() && (text[i] == '0' || text[i] == '1'); ++i)
        value = ((value << 1) | static_cast<uint32_t>(text[i] - '0')) & 0xFFFF;
    return static_cast<uint16_t>(value);
}

// Splits at `separator`; empty pieces are dropped except the last one.
std::vector<std::string_view> SplitKeepingLast(std::string_view text, char separator) {
    // The result is never empty, so callers may use the first piece unchecked: "" gives one empty
    // piece, "5." gives "5" and "", and "5..BCD" gives "5" and "BCD". The pieces are views, so the
    // text must outlive them.
    std::vector<std::string_view> pieces;
    size_t begin = 0;
    while (true) {
        const size_t end = text.find(separator, begin);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(begin));
            return pieces;
        }
        if (end > begin) pieces.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

uint32_t MaskModifier(std::string_view piece, AddressGrammar grammar) {
    const size_t first = piece.find_first_not_of('&');
    const std::string_view rest = first == std::string_view::npos ? std::string_view{} : piece.substr(first);
    // The digits end at the first "|", so "&1111|1" gives 0xF0000 here and 0xF0001 under the full
    // grammar.
    if (grammar == AddressGrammar::kFullWithoutOrBits) return static_cast<uint32_t>(LeadingBinary(rest)) << 16;
    const auto parts = SplitKeepingLast(rest, '|');
    if (parts.size() == 1) return static_cast<uint32_t>(LeadingBinary(rest)) << 16;
    return (static_cast<uint32_t>(LeadingBinary(parts[0])) << 16) | LeadingBinary(parts[1]);
}

uint32_t ModifierOf(std::string_view piece, AddressGrammar grammar) {
    // The position plus 1 is the AddressModifier value, from WO as 1 to BCD as 5, so this order
    // must match the enum.
    static constexpr std::array<std::string_view, 5> kKeywords = {"WO", "HIBYTE", "LOBYTE", "SUM", "BCD"};
    for (size_t i = 0; i < kKeywords.size(); ++i)
        if (EqualsNoCase(piece, kKeywords[i])) return static_cast<uint32_t>(i + 1);
    if (!piece.empty() && piece.front() == '&') return MaskModifier(piece, grammar);
    // An unknown word does not reject the address: "40001.XYZ" still gives wire address 40000,
    // without a modifier.
    return kModifierNone;
}

// A number counted from 1 that fits 16 bits once made 0-based.
std::optional<uint16_t> ToWireAddress(int64_t number) {
    if (number <= 0 || number > kHighestAddressNumber) return std::nullopt;
    return static_cast<uint16_t>(number - 1);
}

}  // namespace

int64_t CAddressText::ToNumber() const {
    std::string text;
    // Inner blanks go too, so "4 0001" reads as 40001. Upper case lets "0x" match the prefix test
    // below.
    for (char c : m_text)
        if (!IsBlank(c)) text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (text.empty()) return 0;
    if (text.size() >= 2 && text[0] == '0' && text[1] == 'X') {
        // Hex texts count from 0, and the plus 1 brings them to the common count from 1: "0XFFFF"
        // gives 65536, which becomes wire address 65535.
        const int64_t value = LeadingHex(std::string_view(text).substr(2)) + 1;
        return value > kNumberLimit ? kNumberLimit : value;
    }
    return LeadingDecimal(text);
}

std::optional<TagAddress> CAddressText::ToTagAddress(AddressGrammar grammar) const {
    if (grammar == AddressGrammar::kDecimal) {
        // A blank text has to become 0 here, because substr with npos would throw. Anything after
        // the digits is ignored, so "40001.BCD" gives 40000 without a modifier.
        const size_t first = m_text.find_first_not_of(" \t\r\n\f\v");
        const auto address = ToWireAddress(first == std::string::npos ? 0 : LeadingDecimal(std::string_view(m_text).substr(first)));
        if (!address) return std::nullopt;
        return TagAddress{*address, kModifierNone};
    }
    const auto pieces = SplitKeepingLast(m_text, '.');
    // Checked before any number is read, so "10.BCD.SUM" is refused even though its first piece is
    // valid.
    if (pieces.size() > 2) return std::nullopt;
    const auto address = ToWireAddress(CAddressText(std::string(pieces[0])).ToNumber());
    if (!address) return std::nullopt;
    const uint32_t modifier = pieces.size() == 2 ? ModifierOf(pieces[1], grammar) : kModifierNone;
    return TagAddress{*address, modifier};
}

}  // namespace velmora::drivers
