#pragma once
// The network settings that SetNetWorkParameter stores for adapters 1 and 2 until
// the shell applies adapter 1's. Process-wide, any thread.
#include "host/host_admin.h"

namespace velmora {

// Adapter 1 or 2; other numbers are ignored.
void SetPendingNetwork(int adapter, const NetworkAddress& address);
// Empty texts for an adapter never set.
NetworkAddress PendingNetwork(int adapter);

}  // namespace velmora
