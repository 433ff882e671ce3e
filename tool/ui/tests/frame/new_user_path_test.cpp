// A new user's first project: a new project, the Modbus TCP port set in its
// dialog, saved under a name, and the real runtime started on that file (it
// finds it through the recent-file list the save wrote) takes Modbus TCP
// masters on that port.
#include <wx/textctrl.h>

#include <chrono>
#include <cstdlib>

#include "dialogs/dialog_ids.h"
#include "dialogs/dlg_modbus_tcp.h"
#include "document/recent_files.h"
#include "frame/command_ids.h"
#include "support/modbus_master.h"
#include "support/runtime_process.h"
#include "ui_fixture.h"

namespace velmora::tool::testing {
namespace {

using velmora::testing::CModbusMaster;
using velmora::testing::CRunTimeProcess;

using NewUserPathTest = UiTest;

TEST_F(NewUserPathTest, ANewProjectSavedWithItsPortIsServedByTheRunTime) {
    CRunTimeProcess runtime;
    // The tool and the runtime share one profile, as on the user's PC.
    ::setenv("XDG_CONFIG_HOME", runtime.Folder().c_str(), 1);
    const int port = velmora::testing::PickFreePort();

    CMainFrame& main = OpenFrame();
    main.RunCommand(ID_FILE_NEW);
    wxTEST_DIALOG(main.RunCommand(ID_MODBUS_TCP), ExpectDialog<CDlgModbusTCP>([port](CDlgModbusTCP& dialog) {
                      dynamic_cast<wxTextCtrl*>(dialog.FindWindow(IDC_TCP_PORT))->SetValue(std::to_string(port));
                      return dialog.TakeValues() ? wxID_OK : wxID_CANCEL;
                  }));
    const std::filesystem::path path = runtime.Folder() / "first.zvp";
    wxTEST_DIALOG(main.RunCommand(ID_FILE_SAVE_AS), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path.string())));
    ASSERT_TRUE(std::filesystem::exists(path));
    ASSERT_EQ(ReadRecentFiles().front(), path.string());

    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    CModbusMaster master(port);
    ASSERT_TRUE(master.Connect()) << runtime.Output();
    EXPECT_TRUE(runtime.WaitForOutput("Modbus TCP server on port " + std::to_string(port), std::chrono::seconds(5)))
        << runtime.Output();
}

}  // namespace
}  // namespace velmora::tool::testing
