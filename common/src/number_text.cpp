#include "common/number_text.h"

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
    char buffer[512];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, args...);
    if (result.ec != std::errc()) return {};
    return std::string(buffer, result.ptr);
}

}  // namespace

std::optional<double> ParseDouble(std::string_view text) {
    text = SkipPlus(Trim(text));
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<long long> ParseInteger(std::string_view text) {
    text = SkipPlus(Trim(text));
    if (text.empty()) return std::nullopt;
    long long value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

double TextToDouble(std::string_view text) {
    text = SkipPlus(TrimLeft(text));
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}

long long TextToInteger(std::string_view text) {
    text = SkipPlus(TrimLeft(text));
    long long value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0;
}

std::string FormatFixed(double value, int precision) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    return ToChars(value, std::chars_format::fixed, precision);
}

std::string FormatGeneral(double value, int precision) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    return ToChars(value, std::chars_format::general, precision);
}

std::string FormatShortest(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    return ToChars(value);
}

}  // namespace velmora
