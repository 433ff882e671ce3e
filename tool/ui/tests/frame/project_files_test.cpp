// The frame's file commands on the project document: new, save as, open,
// the recent-file entries, the title with its modified mark, the close
// question and the project the program opens at start.
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "app/config_app.h"
#include "app/start_project.h"
#include "common/profile_store.h"
#include "document/recent_files.h"
#include "frame/command_ids.h"
#include "support/wx_test_app.h"
#include "ui_fixture.h"

namespace velmora::tool::testing {
namespace {

using velmora::testing::PumpUntil;

// The tests run the frame's file commands with the file dialogs answered by expectations, then
// compare the title, the menu, the recent-file list and the files on disk. The label is read from
// the menu bar, with the "&" of its access key.
class ProjectFilesTest : public UiTest {
protected:
    wxString MenuLabel(int id) const { return frame->GetMenuBar()->GetLabel(id); }
};

TEST_F(ProjectFilesTest, SaveAsNamesTheProjectAndListsItAsRecent) {
    CMainFrame& main = OpenFrame();
    EXPECT_EQ(main.GetTitle(), "Untitled - Velmora");
    main.RefreshRecentFiles();
    EXPECT_FALSE(main.IsCommandEnabled(ID_FILE_MRU_FILE1)) << "no recent file yet";
    // A toggle of a project setting is an easy way to modify the project, and its value 1 can be
    // looked for in the saved file.
    main.RunCommand(ID_FLOAT_TO_LONG);
    EXPECT_EQ(main.GetTitle(), "Untitled * - Velmora");
    EXPECT_TRUE(main.IsCommandEnabled(ID_FILE_SAVE));

    const std::filesystem::path path = folder / "plant.zvp";
    wxTEST_DIALOG(main.RunCommand(ID_FILE_SAVE_AS), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path.string())));
    EXPECT_EQ(main.GetTitle(), "plant.zvp - Velmora");
    EXPECT_FALSE(main.IsCommandEnabled(ID_FILE_SAVE));
    // Read back from disk, so this checks what was written and not what the document still holds
    // in memory.
    EXPECT_EQ(LoadProject(path)->Settings.Float2Long, 1);
    EXPECT_EQ(ReadRecentFiles(), std::vector<std::string>{path.string()});
    EXPECT_TRUE(main.IsCommandEnabled(ID_FILE_MRU_FILE1));
    EXPECT_EQ(MenuLabel(ID_FILE_MRU_FILE1), "&1 " + wxString::FromUTF8(path.string()));

    // New replaces it with an empty project, without a question while unmodified.
    bool asked = false;
    wxTEST_DIALOG(main.RunCommand(ID_FILE_NEW), NoDialog(asked));
    EXPECT_FALSE(asked);
    EXPECT_EQ(main.GetTitle(), "Untitled - Velmora");
    EXPECT_TRUE(Doc().GetPath().empty());
    EXPECT_FALSE(main.IsCommandEnabled(ID_FILE_SAVE));
}

TEST_F(ProjectFilesTest, OpeningShowsTheProjectsTagCount) {
    const std::filesystem::path first = WriteSampleProject("first.zvp");
    const std::filesystem::path second = WriteSampleProject("second.zvp");
    const int tags = LoadProject(first)->GetTagCount();
    ASSERT_GT(tags, 2);
    CMainFrame& main = OpenFrame();
    wxTEST_DIALOG(main.RunCommand(ID_FILE_OPEN), wxExpectModal<wxFileDialog>(wxString::FromUTF8(first.string())));
    EXPECT_EQ(main.GetTitle(), "first.zvp - Velmora");
    main.RefreshStatus();
    EXPECT_EQ(Pane(CMainFrame::kPaneTagCount), "Total Items:" + std::to_string(tags));

    // The recent list keeps the newest first; its entries open their files.
    wxTEST_DIALOG(main.RunCommand(ID_FILE_OPEN), wxExpectModal<wxFileDialog>(wxString::FromUTF8(second.string())));
    // Entry ids follow the list: the first id opens the newest file and the id plus 1 the one
    // before it, here `first`.
    EXPECT_EQ(ReadRecentFiles(), (std::vector<std::string>{second.string(), first.string()}));
    EXPECT_EQ(MenuLabel(ID_FILE_MRU_FILE1 + 1), "&2 " + wxString::FromUTF8(first.string()));
    main.RunCommand(ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(Doc().GetPath(), first);

    // A file that cannot be read is reported and leaves the open project.
    const std::filesystem::path broken = folder.Write("broken.zvp", "<KVZ");
    std::string message;
    wxTEST_DIALOG(main.RunCommand(ID_FILE_OPEN), wxExpectModal<wxFileDialog>(wxString::FromUTF8(broken.string())),
                  ExpectMessage(message, wxID_OK));
    EXPECT_NE(message.find("broken.zvp"), std::string::npos) << message;
    EXPECT_EQ(Doc().GetPath(), first);
    EXPECT_EQ(Doc().Model().GetTagCount(), tags);
}

TEST_F(ProjectFilesTest, CloseAsksFirstAndCancelKeepsEverything) {
    const std::filesystem::path path = folder / "kept.zvp";
    // Cancel keeps the frame and writes nothing, No closes without writing, and Yes writes and
    // then closes. Each row opens its own frame, so the previous one has to be gone by then.
    const struct {
        int answer;
        bool closes;
        bool saved;
    } cases[] = {{wxID_CANCEL, false, false}, {wxID_NO, true, false}, {wxID_YES, true, true}};
    for (const auto& c : cases) {
        std::filesystem::remove(path);
        CMainFrame& main = OpenFrame();
        ASSERT_TRUE(Doc().DoSave(path));
        // The save gives the project the name that the question quotes. Deleting the file right
        // after it means that a file found later can only have been written by closing.
        std::filesystem::remove(path);
        main.RunCommand(ID_BIG_ENDIAN);
        ASSERT_TRUE(Doc().IsModified());
        std::string question;
        wxTEST_DIALOG(main.Close(), ExpectMessage(question, c.answer));
        EXPECT_EQ(question, "Save changes to kept.zvp?");
        // The frame is destroyed some time after Close returns, so the loop has to run first. The
        // result is not asserted: after Cancel the frame stays and the wait simply ends after 500
        // ms.
        PumpUntil([this] { return !frame; }, std::chrono::milliseconds(500));
        EXPECT_EQ(!frame, c.closes) << c.answer;
        EXPECT_EQ(std::filesystem::exists(path), c.saved) << c.answer;
        if (!c.closes) {
            EXPECT_TRUE(frame->IsShown());
            EXPECT_TRUE(Doc().IsModified()) << "the project stays as it was";
            EXPECT_EQ(Doc().GetPath(), path);
            // The services still run: the event view takes lines.
            LogEvent(kEventInfo, "still here");
            // Two lines are expected: the one written at the start and this one.
            EXPECT_TRUE(PumpUntil([&] { return frame->EventView().LineCount() == 2; }));
            // With the mark cleared the second Close asks nothing. The wait after it lets the
            // frame go away before the next row opens another.
            Doc().SetModified(false);
            frame->Close();
            PumpUntil([this] { return !frame; });
        }
    }
}

TEST_F(ProjectFilesTest, ProjectFlagsFollowTheirMenuItems) {
    CMainFrame& main = OpenFrame();
    const CProjectSettings& settings = Doc().Model().Settings;
    const struct {
        int on;
        int off;
        // A pointer into the settings of the open document, read again after each command.
        const int* value;
    } flags[] = {{ID_SHOW_ASCII, ID_SHOW_HEX, &settings.ShowASCII},
                 {ID_BAD_VALUE_RESET, ID_BAD_VALUE_UNCHANGED, &settings.ResetValue},
                 {ID_LITTLE_ENDIAN, ID_BIG_ENDIAN, &settings.LittleEndian}};
    wxMenuBar& bar = *main.GetMenuBar();
    for (const auto& flag : flags) {
        // On, off and on again, so both directions of each pair are exercised and the settings end
        // switched on. The two items of a pair exclude each other: with ID_BAD_VALUE_RESET the
        // value is 1 and only that item is checked, with its partner it is 0.
        for (const int id : {flag.on, flag.off, flag.on}) {
            Doc().SetModified(false);
            main.RunCommand(id);
            main.UpdateWindowUI(wxUPDATE_UI_RECURSE);
            EXPECT_EQ(*flag.value, id == flag.on ? 1 : 0) << id;
            EXPECT_TRUE(Doc().IsModified()) << id;
            EXPECT_EQ(bar.IsChecked(flag.on), id == flag.on) << id;
            EXPECT_EQ(bar.IsChecked(flag.off), id != flag.on) << id;
        }
    }
    main.RunCommand(ID_FLOAT_TO_LONG);
    main.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(bar.IsChecked(ID_FLOAT_TO_LONG));
    // Unlike the pairs above, this is one item that switches itself. The setting is back at its
    // first value, but the title keeps its mark: a change counts even when it is undone by hand.
    main.RunCommand(ID_FLOAT_TO_LONG);
    main.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(bar.IsChecked(ID_FLOAT_TO_LONG));
    EXPECT_EQ(main.GetTitle(), "Untitled * - Velmora");
}

TEST_F(ProjectFilesTest, TheStartProjectIsNamedRecentOrBesideTheProgram) {
    TempFolder program;
    // Never created on disk, and still chosen below: a named file is taken as it is, so that a
    // wrong name is reported when it is opened and not silently replaced.
    const std::filesystem::path named = folder / "named.zvp";
    EXPECT_FALSE(ChooseStartProject(program.Path(), {})) << "nothing to open: a new project";
    // Written before "a.zvp", so choosing that one shows that the name decides and not the order
    // of creation. The text file must not be considered.
    program.Write("b.zvp", "");
    program.Write("a.zvp", "");
    program.Write("c.txt", "");
    EXPECT_EQ(ChooseStartProject(program.Path(), {})->path, program / "a.zvp");
    const std::filesystem::path recent = WriteSampleProject("recent.zvp");
    WriteRecentFile(recent);
    // A recent file now goes before those beside the program, and the named file goes before both.
    // Once the recent file has been deleted, the choice falls back to "a.zvp".
    EXPECT_EQ(ChooseStartProject(program.Path(), {})->path, recent);
    const auto chosen = ChooseStartProject(program.Path(), named);
    EXPECT_EQ(chosen->path, named);
    EXPECT_TRUE(chosen->named);
    std::filesystem::remove(recent);
    EXPECT_EQ(ChooseStartProject(program.Path(), {})->path, program / "a.zvp") << "a deleted recent file is skipped";
}

TEST_F(ProjectFilesTest, AStartProjectThatCannotBeReadGivesWayOnlyWhenRemembered) {
    TempFolder program;
    const std::filesystem::path broken = folder.Write("broken.zvp", "not xml");
    WriteRecentFile(broken);
    std::string message;
    bool opened = false;
    // Here the broken file was only remembered, so after the message the program carries on with
    // an empty project. The second call names the same file explicitly, and Open then returns
    // false.
    wxTEST_DIALOG(opened = CStartProjectRead(Doc(), program.Path(), {}).Open(), ExpectMessage(message, wxID_OK));
    EXPECT_TRUE(opened) << "a new project instead";
    EXPECT_TRUE(Doc().GetPath().empty());
    EXPECT_NE(message.find("broken.zvp"), std::string::npos);

    wxTEST_DIALOG(opened = CStartProjectRead(Doc(), program.Path(), broken).Open(), ExpectMessage(message, wxID_OK));
    EXPECT_FALSE(opened) << "a file named on the command line ends the start";

    const std::filesystem::path good = WriteSampleProject("good.zvp");
    ASSERT_TRUE(CStartProjectRead(Doc(), program.Path(), good).Open());
    EXPECT_EQ(Doc().GetPath(), good);
    EXPECT_EQ(ReadRecentFiles().front(), good.string());

    // Named by a relative path: the runtime, started elsewhere, finds it by File1.
    const std::filesystem::path relative = std::filesystem::relative(good);
    ASSERT_TRUE(relative.is_relative());
    ASSERT_TRUE(CStartProjectRead(Doc(), program.Path(), relative).Open());
    EXPECT_EQ(ReadRecentFiles().front(), good.string());
    EXPECT_EQ(ReadRegString(kToolCompany, kToolApplication, "Recent File List", "File1", ""), good.string());
}

}  // namespace
}  // namespace velmora::tool::testing
