// VelmoraRunTime: the gateway runtime. Without a display it runs headless.
// "--admin-password" first sets the web administrator (first_administrator.h).
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/profile_store.h"
#include "common/time_text.h"
#include "database/db_job_worker.h"
#include "database/sqlite_access.h"
#include "first_administrator.h"
#include "headless_shell.h"
#include "manager/run_time_manager.h"
#include "runtime/run_time_web_services.h"
#include "run_time_starter.h"
#include "script/js_platform.h"
#include "single_instance.h"

namespace {

// Started for embedding or automation: no message box.
bool IsSilent(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (*arg == '-' || *arg == '/') ++arg;
        if (*arg == '-') ++arg;
        if (strcasecmp(arg, "Embedding") == 0 || strcasecmp(arg, "Automation") == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora;
    SetUpLocalTimeZone();
    CHeadlessShell shell;
    CSingleInstance instance(ProfileFilePath(kRunTimeCompany, kRunTimeApplication).parent_path() /
                             "VelmoraRunTime.lock");
    if (!instance.IsFirst()) {
        if (!IsSilent(argc, argv)) std::fprintf(stderr, "VelmoraRunTime.exe is running!\n");
        return 1;
    }

    if (HasAdminPasswordOption(argc, argv) && !SetFirstAdministrator()) return 1;

    CDbJobWorker databaseWorker(ProcessDatabase());
    databaseWorker.Start();
    {
        auto manager = std::make_unique<CRunTimeManager>();
        // Declared after the manager, so they go before the manager they point at.
        www::CRunTimeWebServices webServices(*manager);
        manager->SetWebThreadFactory(webServices.ThreadFactory());
        manager->SetShell(&shell);
        StartRunTime(manager);
        shell.WaitForQuit();
        StopRunTime(*manager);
    }
    databaseWorker.Stop();
    ShutdownJsPlatform();
    return 0;
}
