#pragma once
// The tool's command line: an optional project file; "-" starts an option.
#include "common/program_command_line.h"

namespace velmora::tool {

ProgramCommandLine ToolCommandLine();

}  // namespace velmora::tool
