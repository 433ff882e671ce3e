#pragma once
// SpiderMonkey is set up once per process (JS_Init) and shut down once
// (JS_ShutDown) after every context is gone: at the first use the shut-down is
// registered with atexit, and it first stops every registered user, whose
// threads own the contexts. ShutdownJsPlatform may also be called earlier.
namespace velmora {

class IJsPlatformUser {
public:
    virtual ~IJsPlatformUser() = default;
    // Ends every thread of the user that holds a context.
    virtual void StopJsThreads() = 0;
};

// False when the engine could not be set up, or was already shut down.
bool AcquireJsPlatform();
void RegisterJsPlatformUser(IJsPlatformUser* user);
void UnregisterJsPlatformUser(IJsPlatformUser* user);
void ShutdownJsPlatform();

}  // namespace velmora
