/*
 * Takes the script engine through a one-way life cycle under a single lock: the first acquire sets
 * it up and later ones only report whether it runs. No state leads back to NotStarted, so a failed
 * set-up is not retried and a shut-down engine stays down.
 */
#include "jsengine/js_platform.h"

#include <js/Initialization.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace velmora {

namespace {

enum class PlatformState { NotStarted, Running, Failed, ShutDown };

struct Platform {
    std::mutex lock;
    PlatformState state = PlatformState::NotStarted;
    std::vector<IJsPlatformUser*> users;
};

Platform& ThePlatform() {
    static Platform* platform = new Platform;  // outlives every static destructor
    return *platform;
}

void ShutdownAtExit() { ShutdownJsPlatform(); }

}  // namespace

bool AcquireJsPlatform() {
    Platform& p = ThePlatform();
    std::lock_guard guard(p.lock);
    if (p.state == PlatformState::NotStarted) {
        p.state = JS_Init() ? PlatformState::Running : PlatformState::Failed;
        if (p.state == PlatformState::Running) std::atexit(ShutdownAtExit);
    }
    return p.state == PlatformState::Running;
}

void RegisterJsPlatformUser(IJsPlatformUser* user) {
    Platform& p = ThePlatform();
    std::lock_guard guard(p.lock);
    if (std::find(p.users.begin(), p.users.end(), user) == p.users.end()) p.users.push_back(user);
}

void UnregisterJsPlatformUser(IJsPlatformUser* user) {
    Platform& p = ThePlatform();
    std::lock_guard guard(p.lock);
    std::erase(p.users, user);
}

void ShutdownJsPlatform() {
    Platform& p = ThePlatform();
    std::vector<IJsPlatformUser*> users;
    {
        std::lock_guard guard(p.lock);
        if (p.state != PlatformState::Running) return;
        // The list is copied so that StopJsThreads runs without the lock; a user that unregisters
        // itself, or a thread that acquires while ending, would otherwise wait for this mutex
        // forever.
        users = p.users;
    }
    for (IJsPlatformUser* user : users) user->StopJsThreads();
    std::lock_guard guard(p.lock);
    // Tested again because the lock was free meanwhile: of two concurrent calls only the first one
    // here shuts the engine down.
    if (p.state != PlatformState::Running) return;
    p.state = PlatformState::ShutDown;
    JS_ShutDown();
}

}  // namespace velmora
