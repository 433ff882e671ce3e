/*
 * Supplies the program name, the help text and the test that tells a project argument from an
 * option.
 */
#include "app/tool_command_line.h"

namespace velmora::tool {
namespace {

constexpr const char* kUsage =
    "usage: Velmora [project.zvp]\n"
    "Opens the project named, else the last one, else the first .zvp file beside\n"
    "the program, else a new one. Needs a display (DISPLAY or WAYLAND_DISPLAY).\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and exit\n";

// The empty check must come first, since argument[0] needs a character. A lone "-" counts as an
// option.
bool IsProjectFile(std::string_view argument) { return !argument.empty() && argument[0] != '-'; }

}  // namespace

ProgramCommandLine ToolCommandLine() { return {"Velmora", kUsage, IsProjectFile}; }

}  // namespace velmora::tool
