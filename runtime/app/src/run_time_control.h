#pragma once
// The runtime as the window drives it; tests put a recording fake in its place.
namespace velmora {

class IRunTimeControl {
public:
    virtual ~IRunTimeControl() = default;
    // Starts the runtime with the tool profile's project; restarts a running one.
    virtual void Start() = 0;
    // The quit path: the web server thread, then the runtime.
    virtual void Stop() = 0;
    // The port the web server listens on.
    virtual int WebPort() const = 0;
};

}  // namespace velmora
