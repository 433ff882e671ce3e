#include "run_time_starter.h"

#include "common/run_log.h"
#include "common/web_port.h"
#include "database/database_folder.h"
#include "database/sqlite_access.h"
#include "manager/run_time_manager.h"

namespace velmora {

void StartRunTime(std::unique_ptr<CRunTimeManager>& manager) {
    if (manager) {
        StopRunTime(*manager);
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
    // The tool's local monitoring reads the record, which is there by the time
    // the log names the port.
    if (const int port = manager->BoundWebPort()) {
        if (!RecordServedWebPort(port)) {
            LogRunEvent(kLogError, "Cannot record the web port in " + ServedWebPortRecord().string());
        }
        LogRunEvent(kLogInfo, "Web Server Listening Port:" + std::to_string(port));
    }
    if (manager->Settings().UpdateInterval != 0) manager->QueueClockSync(manager->Settings().UpdateInterval);
}

void StopRunTime(CRunTimeManager& manager) {
    RemoveServedWebPortRecord();
    manager.StopWebThread();
    manager.Stop();
}

}  // namespace velmora
