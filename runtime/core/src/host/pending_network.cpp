/*
 * Keeps two address records under one mutex and hands out copies, so a reader never sees one half
 * written.
 */
#include "host/pending_network.h"

#include <array>
#include <mutex>

namespace velmora {
namespace {

std::mutex g_pendingMutex;
std::array<NetworkAddress, 2> g_pending;

}  // namespace

void SetPendingNetwork(int adapter, const NetworkAddress& address) {
    if (adapter < 1 || adapter > 2) return;
    std::lock_guard guard(g_pendingMutex);
    // Adapter 1 is at index 0.
    g_pending[adapter - 1] = address;
}

NetworkAddress PendingNetwork(int adapter) {
    if (adapter < 1 || adapter > 2) return {};
    std::lock_guard guard(g_pendingMutex);
    return g_pending[adapter - 1];
}

}  // namespace velmora
