#include "run_time_starter.h"

#include "common/run_log.h"
#include "database/database_folder.h"
#include "database/sqlite_access.h"
#include "manager/run_time_manager.h"

namespace velmora {

void StartRunTime(std::unique_ptr<CRunTimeManager>& manager) {
    if (manager) {
        manager->StopWebThread();
        manager->Stop();
    } else {
        manager = std::make_unique<CRunTimeManager>();
    }
    CreateMissingDatabases(ProcessDatabase());
    manager->LoadRecentProject();
    manager->Start();
    // A large file may take minutes to index: the Modbus server and the drivers
    // run meanwhile, and history requests are answered busy until it is done.
    ProcessDatabase().IndexHistoryLater();
    manager->StartWebThread();
    // Named once bound: a taken port moves the server to one of the next five.
    if (const int port = manager->BoundWebPort()) {
        LogRunEvent(kLogInfo, "Web Server Listening Port:" + std::to_string(port));
    }
    if (manager->Settings().UpdateInterval != 0) manager->QueueClockSync(manager->Settings().UpdateInterval);
}

void StopRunTime(CRunTimeManager& manager) {
    manager.StopWebThread();
    manager.Stop();
}

}  // namespace velmora
