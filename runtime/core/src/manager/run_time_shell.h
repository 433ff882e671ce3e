#pragma once
// The program's shell (window or headless) as the web services see it: requests
// are posted from any thread and carried out later on the shell's own thread.
namespace velmora {

class IRunTimeShell {
public:
    virtual ~IRunTimeShell() = default;
    // SetCommand's action: 0 quit, 1 reboot, 2, 3 and 6 the configuration file
    // actions (3 also quits); any other action does nothing.
    virtual void PostWebCommand(int action) = 0;
    // Applies the pending network settings of the first adapter.
    virtual void PostApplyNetwork() = 0;
};

}  // namespace velmora
