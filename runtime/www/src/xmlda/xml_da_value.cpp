#include <bit>
#include <charconv>
#include <cmath>

#include "common/number_text.h"
#include "xmlda/xml_da_items.h"

namespace velmora::www {
namespace {

constexpr uint16_t kFloatType = 6;
constexpr uint16_t kDoubleType = 7;

// The runtime's text of a Float ("%f") and of a Double ("%g").
std::string RunTimeText(float number) { return FormatFixed(number, 6); }
std::string RunTimeText(double number) { return FormatGeneral(number); }

template <typename Number>
bool ReadsBackAs(std::string_view text, Number number) {
    Number read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    return error == std::errc() && end == text.data() + text.size() && read == number;
}

// The shortest text that reads back as the number; XML Schema's NaN, INF and -INF.
template <typename Number>
std::string ExactText(Number number) {
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number < 0 ? "-INF" : "INF";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

template <typename Number>
void MakeExact(std::string& text, Number number) {
    if (std::isfinite(number) && ReadsBackAs(text, number)) return;
    // Any other text (a reset value, say) stands for something else and stays.
    if (text == RunTimeText(number)) text = ExactText(number);
}

}  // namespace

bool ValueIs(const XmlDaValue& value, uint16_t type, long long integer, double real, const std::string* text) {
    if (value.type != type) return false;
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: return value.integer == integer;
    case 6:
    case 7: return std::bit_cast<uint64_t>(value.real) == std::bit_cast<uint64_t>(real);
    case 8: return value.text && text && *value.text == *text;
    default: return false;  // None, Time and unknown codes carry no comparable value
    }
}

bool FindReplyItem(IXmlDaSource& source, std::string_view itemName, XmlDaItem& item) {
    if (!source.FindItem(itemName, item)) return false;
    MakeValueTextExact(item);
    return true;
}

void MakeValueTextExact(XmlDaItem& item) {
    // A bit tag's text is not the text of its stored value; a scaled tag's and a
    // reset value's texts are told apart by MakeExact.
    if (item.itemType != item.value.type) return;
    if (item.value.type == kFloatType) MakeExact(item.valueText, static_cast<float>(item.value.real));
    if (item.value.type == kDoubleType) MakeExact(item.valueText, item.value.real);
}

}  // namespace velmora::www
