// The main frame while the start project is still being read: it draws
// itself, and handles nothing that could look at the document.
#include <wx/app.h>

#include <thread>

#include "app/draw_until_done.h"
#include "frame/command_ids.h"
#include "support/project_builder.h"
#include "tag/tag_types.h"
#include "ui_fixture.h"

namespace velmora::tool::testing {
namespace {

TEST_F(UiTest, WhileTheStartProjectIsReadTheFrameOnlyDraws) {
    const std::filesystem::path path = WriteSampleProject("sample.zvp");
    ASSERT_TRUE(Doc().OnOpenDocument(path));
    CMainFrame& main = OpenFrame();
    const std::string counted = Pane(CMainFrame::kPaneTagCount);
    AddVariable(Doc().Model(), "Extra", kTypeWord, kModbusHoldingRegisters, 900);

    // What a user, the desktop or the toolkit could send meanwhile.
    const auto newAndIdle = [&main] {
        wxCommandEvent newProject(wxEVT_MENU, ID_FILE_NEW);
        main.GetEventHandler()->ProcessEvent(newProject);
        wxIdleEvent idle;
        main.GetEventHandler()->ProcessEvent(idle);
    };
    bool painted = false;
    main.TagView().Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    });
    int waits = 0;
    DrawUntilDone([&](std::chrono::milliseconds limit) {
        std::this_thread::sleep_for(limit);  // as a wait for unfinished work would
        if (waits++ == 0) {
            newAndIdle();
            wxCloseEvent close(wxEVT_CLOSE_WINDOW, main.GetId());
            close.SetCanVeto(true);
            main.GetEventHandler()->ProcessEvent(close);
            main.TagView().Refresh();
        }
        return painted || waits > 2500;
    });
    EXPECT_TRUE(painted) << "the views draw";
    EXPECT_EQ(Doc().GetPath(), path) << "no command ran";
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(&main)) << "the frame was not closed";
    EXPECT_EQ(Pane(CMainFrame::kPaneTagCount), counted) << "no idle work looked at the project";

    newAndIdle();
    EXPECT_NE(Pane(CMainFrame::kPaneTagCount), counted);
    EXPECT_TRUE(Doc().GetPath().empty()) << "afterwards the same command runs";
}

}  // namespace
}  // namespace velmora::tool::testing
