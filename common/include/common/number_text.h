#pragma once
// Number texts independent of the process locale.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Whole text must be a number (surrounding blanks allowed).
std::optional<double> ParseDouble(std::string_view text);
std::optional<long long> ParseInteger(std::string_view text);

// Leading number as atof/atoi read it: no number gives 0, trailing text is ignored.
double TextToDouble(std::string_view text);
long long TextToInteger(std::string_view text);
// TextToInteger held within the int range.
int TextToInt(std::string_view text);

// printf "%.<precision>f".
std::string FormatFixed(double value, int precision);
// printf "%g" (six significant digits).
std::string FormatGeneral(double value, int precision = 6);
// Shortest text that reads back as the same double.
std::string FormatShortest(double value);

}  // namespace velmora
