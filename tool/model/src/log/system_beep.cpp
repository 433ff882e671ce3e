/*
 * Keeps one replaceable beep handler behind a mutex.
 */
#include "log/system_beep.h"

#include <mutex>

namespace velmora::tool {
namespace {

std::mutex g_beepLock;
std::function<void()> g_beep;

}  // namespace

void SetBeepHandler(std::function<void()> handler) {
    std::lock_guard lock(g_beepLock);
    g_beep = std::move(handler);
}

void SystemBeep() {
    std::function<void()> beep;
    {
        std::lock_guard lock(g_beepLock);
        // Copied so that the handler runs without the lock and may itself call SetBeepHandler.
        beep = g_beep;
    }
    if (beep) beep();
}

}  // namespace velmora::tool
