#pragma once
// Start-up and restart of the runtime: the project named by the tool's recent
// file list is loaded and everything is started in order.
#include <memory>

namespace velmora {

class CRunTimeManager;

// Stops a running manager (web thread first) and reuses it, or creates one;
// makes the databases a configured folder lacks and indexes the history; loads the project, starts the runtime and the web thread, logs the port the
// web server bound and records it for the tool, and queues a clock synchronisation when the project asks for one.
void StartRunTime(std::unique_ptr<CRunTimeManager>& manager);
// The quit path: the port record, the web thread, then the runtime.
void StopRunTime(CRunTimeManager& manager);

}  // namespace velmora
