#pragma once
// Runs a host program with an argument vector (never through a shell).
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Runs the program (looked up in PATH) and waits for it, at most 10 s; true when it exited with 0.
bool RunHostCommand(const std::vector<std::string>& argv);
// Splits a command setting at blanks into its argument vector.
std::vector<std::string> SplitCommandLine(std::string_view text);

}  // namespace velmora
