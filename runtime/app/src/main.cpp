// VelmoraRunTime: the gateway runtime, in a window or, without a display or with
// --headless, on standard output. "--admin-password" first sets the web
// administrator (first_administrator.h); "--help" and "--version" answer and end.
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>

#include "common/file_ops.h"
#include "common/profile_store.h"
#include "common/time_text.h"
#include "first_administrator.h"
#include "headless_shell.h"
#include "jsengine/js_platform.h"
#include "program_options.h"
#include "run_time_host.h"
#include "run_time_strings.h"
#include "single_instance.h"
#include "window/run_time_app.h"

namespace {

// The web server's workers would each take an allocator arena of their own,
// and an arena keeps what the largest reply built in it needed.
constexpr int kMallocArenas = 4;

// Idle web clients each hold a socket: the soft open-file limit rises to the hard one.
void RaiseOpenFileLimit() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= files.rlim_max) return;
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
}

int RunHeadless(int argc, char** argv) {
    using namespace velmora;
    CHeadlessShell shell(ProgramFolder());
    CSingleInstance instance(RunTimeInstanceLockFile());
    if (!instance.IsFirst()) {
        if (!IsSilent(argc, argv)) std::fprintf(stderr, "%s\n", SecondInstanceMessage().c_str());
        return 1;
    }
    if (HasAdminPasswordOption(argc, argv) && !SetFirstAdministrator()) return 1;
    CRunTimeHost host;
    host.SetShell(&shell);
    host.Start();
    shell.WaitForQuit();
    host.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora;
    if (const auto exitCode = AnswerCommandLine(RunTimeCommandLine(), argc, argv)) return *exitCode;
    mallopt(M_ARENA_MAX, kMallocArenas);
    SetUpLocalTimeZone();
    signal(SIGPIPE, SIG_IGN);
    RaiseOpenFileLimit();
    SelectStoredLanguage(ProgramFolder() / "LangRunTime");
    const int result = RunsHeadless(argc, argv) ? RunHeadless(argc, argv) : RunWindow(argc, argv);
    ShutdownJsPlatform();
    return result;
}
