#pragma once
// The runtime with its window: one instance per profile, the runtime behind the
// main window, SIGTERM and SIGINT taking the quit path.
namespace velmora {

// Runs until the main window ends; answers the program's exit code.
int RunWindow(int argc, char** argv);

}  // namespace velmora
