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
    // Before anything reads or writes history, and long before the web server
    // opens: a large file may take minutes to index.
    CreateMissingDatabases(ProcessDatabase());
    ProcessDatabase().IndexHistory();
    manager->LoadRecentProject();
    manager->Start();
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
