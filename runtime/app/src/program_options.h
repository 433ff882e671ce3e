#pragma once
// What the command line and the environment ask of the program.
#include "common/program_command_line.h"

namespace velmora {

// The program's options for AnswerCommandLine: "--headless", "--admin-password"
// and the embedding or automation switches; it takes no file.
ProgramCommandLine RunTimeCommandLine();

// Started for embedding or automation ("-Embedding", "/Automation", ...): no message box.
bool IsSilent(int argc, char** argv);
// "--headless", or no display (neither DISPLAY nor WAYLAND_DISPLAY set).
bool RunsHeadless(int argc, char** argv);

}  // namespace velmora
