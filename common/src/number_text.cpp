/*
 * Converts between numbers and text through from_chars and to_chars, so the decimal sign is a
 * point whatever the C locale says. The Parse functions accept a text only as a whole, while the
 * TextTo functions read a leading number and give 0 when there is none.
 */
#include "common/number_text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace velmora {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view Trim(std::string_view text) {
    text = TrimLeft(text);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// from_chars takes no leading '+'.
std::string_view SkipPlus(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return text;
}

template <typename T, typename... Args>
std::string ToChars(T value, Args... args) {
    // The largest double has 309 digits before the point, so fixed notation still has room for
    // about 200 decimals; a result that does not fit gives the empty text.
    char buffer[512];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, args...);
    if (result.ec != std::errc()) return {};
    return std::string(buffer, result.ptr);
}

// The whole text, blanks around it allowed, as a number.
template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
    text = SkipPlus(Trim(text));
    if (text.empty()) return std::nullopt;
    T value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number followed by anything else stops short of the end, so "12 " passes after trimming
    // but "12abc" does not.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// The leading number of the text; 0 when there is none.
template <typename T>
T ParseLeading(std::string_view text) {
    text = SkipPlus(TrimLeft(text));
    T value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // What follows the number is ignored: "12abc" gives 12 and "abc" gives 0.
    return result.ec == std::errc() ? value : T{0};
}

// Infinities and NaN as printf writes them; other values through ToChars.
template <typename... Args>
std::string FormatDouble(double value, Args... args) {
    // A NaN is written without its sign, and the precision has no effect on these texts.
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    return ToChars(value, args...);
}

}  // namespace

std::optional<double> ParseDouble(std::string_view text) { return ParseWhole<double>(text); }
std::optional<long long> ParseInteger(std::string_view text) { return ParseWhole<long long>(text); }

double TextToDouble(std::string_view text) { return ParseLeading<double>(text); }
long long TextToInteger(std::string_view text) { return ParseLeading<long long>(text); }

int TextToInt(std::string_view text) {
    // Read as long long first, so that a value beyond int can be clamped: "3000000000" gives
    // 2147483647.
    return static_cast<int>(std::clamp<long long>(TextToInteger(text), INT_MIN, INT_MAX));
}

std::string FormatFixed(double value, int precision) {
    return FormatDouble(value, std::chars_format::fixed, precision);
}

std::string FormatGeneral(double value, int precision) {
    // Here the precision counts significant digits, not decimals: 1234.5 with 3 gives "1.23e+03".
    return FormatDouble(value, std::chars_format::general, precision);
}

std::string FormatShortest(double value) { return FormatDouble(value); }

}  // namespace velmora
