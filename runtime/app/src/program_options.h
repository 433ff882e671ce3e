#pragma once
// What the command line and the environment ask of the program.
namespace velmora {

// Started for embedding or automation ("-Embedding", "/Automation", ...): no message box.
bool IsSilent(int argc, char** argv);
// "--headless", or no display (neither DISPLAY nor WAYLAND_DISPLAY set).
bool RunsHeadless(int argc, char** argv);

}  // namespace velmora
