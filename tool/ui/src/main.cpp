// Velmora: the gateway's configuration tool.
#include <signal.h>

#include <cstdio>

#include "app/config_app.h"
#include "app/tool_command_line.h"
#include "app/ui_strings.h"
#include "common/file_ops.h"
#include "common/time_text.h"

int main(int argc, char** argv) {
    using namespace velmora;
    using namespace velmora::tool;
    // Comes before the display check, so a command line answered here works without a display.
    if (const auto exitCode = AnswerCommandLine(ToolCommandLine(), argc, argv)) return *exitCode;
    if (!HasDisplay()) {
        std::fprintf(stderr, "%s\n", LoadUiString(IDS_NO_DISPLAY).c_str());
        return 2;
    }
    SetUpLocalTimeZone();
    // Writing to a connection the peer has closed then returns an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
    // Must precede wxEntry, which runs this instance.
    wxApp::SetInstance(new CConfigApp(ProgramFolder()));
    return wxEntry(argc, argv) == 0 ? 0 : 1;
}
