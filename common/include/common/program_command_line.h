#pragma once
// The options both programs answer before they start: "--help" or "-h" prints
// the usage on standard output, "--version" the version, and the program ends
// with 0; an argument the program does not take prints the usage on standard
// error and the program ends with 2.
#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>

namespace velmora {

inline constexpr const char* kVelmoraVersion = "1.0";
inline constexpr int kUsageExitCode = 2;

struct ProgramCommandLine {
    std::string_view program;  // the name in the usage and version lines
    std::string_view usage;    // the usage text, ending with a line break
    // True for an argument the program takes (an option it knows, or a file).
    std::function<bool(std::string_view)> takes;
};

// The exit code when the command line asks for help or the version, or holds
// an argument the program does not take; nothing when the program runs.
std::optional<int> AnswerCommandLine(const ProgramCommandLine& line, int argc, const char* const* argv,
                                     std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace velmora
