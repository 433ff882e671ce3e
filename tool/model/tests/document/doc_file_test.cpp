/*
 * Tests how a document is created, opened, saved and cleared, and what the views, the prompts and
 * the recent file list see of it. The fixture supplies a temporary profile, a scratch folder and
 * recording fakes, and builds the document on first use. Results are checked against project files
 * among the fixtures, by bytes where the whole content matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "common/profile_store.h"
#include "document/doc.h"
#include "document/doc_fakes.h"
#include "document/recent_files.h"
#include "projectfile/project_file.h"
#include "support/attribute_values.h"
#include "support/event_capture.h"
#include "support/project_builder.h"
#include "support/protocol_folder.h"
#include "support/temp_folder.h"
#include "tag/tag_item.h"
#include "temp_config_home.h"

namespace velmora::tool {
namespace {

using namespace testing;

const std::filesystem::path kFixtures = PROJECT_FIXTURES;

class DocFileTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the temporary profile exists when the address is
    // written. New projects are expected to pick this address up as their gateway.
    DocFileTest() { WriteRegString(kToolCompany, kToolApplication, "Adapter", "IP", "10.1.2.3"); }

    CDoc& Doc() {
        // Building the document late lets it find the profile value written by the constructor.
        // The dialogs and the stop command are not supplied, so tests here must stay away from
        // actions that need them.
        if (!m_doc) m_doc = std::make_unique<CDoc>(CDoc::Services{&views, nullptr, &prompts, nullptr});
        return *m_doc;
    }

    velmora::testing::TempConfigHome profile;
    ProtocolFolder shipped;
    TempFolder folder;
    FakeViews views;
    FakePrompts prompts;

private:
    // Declared after the fakes and so destroyed before them, which keeps the document's pointers
    // to them valid through its destruction.
    std::unique_ptr<CDoc> m_doc;
};

TEST_F(DocFileTest, ANewProjectSavedAtOnceIsTheEmptyProject) {
    ASSERT_TRUE(Doc().OnNewDocument());
    ASSERT_TRUE(Doc().OnSaveDocument(folder / "new.zvp"));
    // A byte comparison, so a change in attribute order, default values or line ends fails here
    // too.
    EXPECT_EQ(folder.Read("new.zvp"), TempFolder::ReadFile(kFixtures / "new_project.zvp"));
    EXPECT_EQ(Doc().GetLinkResult(), 1);
}

TEST_F(DocFileTest, ANewProjectAfterAnotherKeepsNothingOfItsRootSettings) {
    CDoc& doc = Doc();
    ASSERT_TRUE(doc.OnOpenDocument(kFixtures / "handmade.zvp"));
    CProjectModel& model = doc.Model();
    // These values differ from those of a new project, so a setting that survives OnNewDocument
    // shows up as a difference in the saved bytes below.
    model.Servers.Port = 1502;
    model.Servers.WhichPort = 1;
    model.Servers.Rtu[1] = {1, 3, 8, 0, 2, 1};
    model.Settings.GatewayIP = "10.9.9.9";
    model.Settings.ShowASCII = 1;
    model.Settings.ResetValue = 1;
    model.Settings.LittleEndian = 1;
    model.Settings.Float2Long = 1;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(model.Settings.GatewayIP, "10.1.2.3") << "the profile's gateway address";
    ASSERT_TRUE(doc.OnSaveDocument(folder / "new.zvp"));
    EXPECT_EQ(folder.Read("new.zvp"), TempFolder::ReadFile(kFixtures / "new_project.zvp"));
}

TEST_F(DocFileTest, TheTitleCarriesTheModifiedMark) {
    CDoc& doc = Doc();
    doc.ToggleFloat2Long();
    // The second toggle restores the value but not the unmodified state: the mark records that
    // something was changed, not that the content differs.
    doc.ToggleFloat2Long();
    EXPECT_EQ(doc.Model().Settings.Float2Long, 0);
    EXPECT_EQ(doc.GetTitle(), "Untitled *");
    doc.SetModified(true);
    EXPECT_EQ(doc.GetTitle(), "Untitled *");
    doc.SetModified(false);
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    // Two titles for four changes: setting a mark that is already set does not announce the title
    // again.
    EXPECT_EQ(views.titles, (std::vector<std::string>{"Untitled *", "Untitled"}));
}

TEST_F(DocFileTest, AFileThatIsNotWellFormedLeavesTheOpenProjectAlone) {
    CDoc& doc = Doc();
    ASSERT_TRUE(doc.OnOpenDocument(kFixtures / "handmade.zvp"));
    const int tags = doc.Model().GetTagCount();
    // The three contents are elements left open, an empty file, and a byte order mark followed by
    // an end tag that differs from its start tag in case.
    for (const char* bytes : {"<KVZ Version=\"1\"><Driver Name=\"X\">", "", "\xEF\xBB\xBF<KVZ></kvz>"}) {
        const auto bad = folder.Write("bad.zvp", bytes);
        EXPECT_FALSE(doc.OnOpenDocument(bad)) << bytes;
        ASSERT_EQ(prompts.messages.size(), 1u) << bytes;
        EXPECT_NE(prompts.messages[0].find("bad.zvp"), std::string::npos);
        // Emptied so that the count of one above holds for each pass and for the absent file after
        // the loop.
        prompts.messages.clear();
        EXPECT_EQ(doc.Model().Drivers().GetCount(), 2u);
        EXPECT_EQ(doc.Model().GetTagCount(), tags);
        EXPECT_EQ(doc.GetPath(), kFixtures / "handmade.zvp");
    }
    EXPECT_FALSE(doc.OnOpenDocument(folder / "absent.zvp"));
    EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(DocFileTest, OpeningReplacesTheContentsAndTellsTheViews) {
    CDoc& doc = Doc();
    AddVariable(doc.Model(), "Old", kTypeWord, kModbusHoldingRegisters, 1);
    // Capturing starts after the variable is added, so the single expected event belongs to the
    // opening alone.
    EventCapture events;
    ASSERT_TRUE(doc.OnOpenDocument(kFixtures / "handmade.zvp"));
    EXPECT_EQ(doc.Model().Variables().FindTagByName("Old"), nullptr);
    EXPECT_EQ(doc.GetTitle(), "handmade.zvp");
    const std::vector<int> hints = views.Hints();
    ASSERT_FALSE(hints.empty());
    // Just the first and last hints are pinned; the removals reported between them may vary in
    // number.
    EXPECT_EQ(hints.front(), kHintContentsCleared);
    EXPECT_EQ(hints.back(), kHintProjectLoaded);
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"Open Project '" + (kFixtures / "handmade.zvp").string() + "'"}));
}

// The project as saved, without the node and tag numbers that every load hands out anew.
std::string SavedWithoutIds(CProjectModel& model) {
    return ::velmora::testing::WithEmptyAttributes(ProjectFileBytes(model), {"ID"});
}

TEST_F(DocFileTest, OpeningInTwoHalvesReadsOnAnotherThreadAndTellsTheViewsOnlyAtTheEnd) {
    std::filesystem::path path = kFixtures / "handmade.zvp";
    // The reference result comes from opening the same file in one step, in a document without
    // views or prompts.
    CDoc opened(CDoc::Services{});
    ASSERT_TRUE(opened.OnOpenDocument(path));
    const std::string expected = SavedWithoutIds(opened.Model());

    CDoc& doc = Doc();
    std::string error = "unchanged";
    bool read = false;
    // Joining at once means the two threads never touch the document, `read` or `error` at the
    // same time. The test shows that reading works away from the thread that made the document,
    // not that both may use it together.
    std::thread([&] { read = doc.ReadDocumentFile(path, error); }).join();
    EXPECT_TRUE(read);
    // The initial text is a marker: a successful read must not write to it.
    EXPECT_EQ(error, "unchanged");
    EXPECT_TRUE(views.Hints().empty()) << "no view is told while the file is read";
    // The path is not taken over by the read; FinishOpen does that, and only when told the read
    // succeeded.
    EXPECT_TRUE(doc.GetPath().empty());
    ASSERT_TRUE(doc.FinishOpen(path, read, error));
    EXPECT_EQ(views.Hints(), std::vector<int>{kHintProjectLoaded});
    EXPECT_EQ(doc.GetTitle(), "handmade.zvp");
    EXPECT_EQ(SavedWithoutIds(doc.Model()), expected);

    // A file that cannot be read leaves the model empty and is reported at the end.
    CDoc fresh(CDoc::Services{&views, nullptr, &prompts, nullptr});
    path = folder.Write("bad.zvp", "<KVZ>");
    read = fresh.ReadDocumentFile(path, error);
    EXPECT_FALSE(read);
    // The failed read stays silent, as it may run on a thread that must not prompt. Its text
    // travels through `error` into the message that FinishOpen shows.
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(fresh.FinishOpen(path, read, error));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find(error), std::string::npos);
    EXPECT_EQ(fresh.Model().Drivers().GetCount(), 0u);
    EXPECT_TRUE(fresh.GetPath().empty());
}

TEST_F(DocFileTest, SavingRecordsTheProjectAsTheNewestRecentFile) {
    CDoc& doc = Doc();
    // The document has no path yet, so DoFileSave has to ask for one and gets this.
    prompts.savePath = folder / "first.zvp";
    doc.SetModified(true);
    ASSERT_TRUE(doc.DoFileSave());
    EXPECT_EQ(prompts.pathsAsked, 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "first.zvp");
    // A copy is opened because the save below writes back to the opened path and would otherwise
    // overwrite the fixture.
    const auto copy = folder.Write("copy.zvp", TempFolder::ReadFile(kFixtures / "handmade.zvp"));
    ASSERT_TRUE(doc.OnOpenDocument(copy));
    ASSERT_TRUE(doc.DoFileSave());
    EXPECT_EQ(ReadRecentFiles(), (std::vector<std::string>{copy.string(), (folder / "first.zvp").string()}));
    // Still one: a document opened from a file is saved to its own path without asking.
    EXPECT_EQ(prompts.pathsAsked, 1);

    prompts.savePath = folder / "first.zvp";
    ASSERT_TRUE(doc.OnOpenDocument(folder / "first.zvp"));
    ASSERT_TRUE(doc.DoFileSave());
    // Saving a file already in the list moves it to the front; it is not listed twice.
    EXPECT_EQ(ReadRecentFiles(), (std::vector<std::string>{(folder / "first.zvp").string(), copy.string()}));
}

TEST_F(DocFileTest, AFailedSaveIsReportedAndKeepsTheMark) {
    CDoc& doc = Doc();
    // The folder "missing" is never created, so the write has to fail.
    prompts.savePath = folder / "missing" / "p.zvp";
    doc.SetModified(true);
    EXPECT_FALSE(doc.DoFileSave());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(DocFileTest, TheSaveQuestionSavesKeepsOrCancels) {
    // Each case gives the answer, whether the caller may go on to replace the document, and
    // whether a file gets written.
    const struct {
        PromptAnswer answer;
        bool mayReplace;
        bool saved;
    } cases[] = {{PromptAnswer::kYes, true, true}, {PromptAnswer::kNo, true, false}, {PromptAnswer::kCancel, false, false}};
    for (const auto& c : cases) {
        // A new document per case starts untitled and unmodified, whatever the previous answer
        // left behind.
        CDoc doc(CDoc::Services{&views, nullptr, &prompts, nullptr});
        const std::filesystem::path path = folder / ("answer" + std::to_string(static_cast<int>(c.answer)) + ".zvp");
        prompts.savePath = path;
        prompts.saveAnswer = c.answer;
        EXPECT_TRUE(doc.SaveModified()) << "nothing to ask while unmodified";
        doc.SetModified(true);
        prompts.questions.clear();
        EXPECT_EQ(doc.SaveModified(), c.mayReplace);
        EXPECT_EQ(prompts.questions, (std::vector<std::string>{"Save changes to Untitled?"}));
        EXPECT_EQ(std::filesystem::exists(path), c.saved);
        // After a no the caller may go on, yet the mark remains, since nothing was saved.
        EXPECT_EQ(doc.IsModified(), !c.saved);
    }
}

TEST_F(DocFileTest, SaveAsMovesTheProjectToTheNewPath) {
    CDoc& doc = Doc();
    ASSERT_TRUE(doc.DoSave(folder / "a.zvp"));
    prompts.savePath = folder / "b.zvp";
    doc.SetModified(true);
    // An empty path makes DoSave ask for one, unlike the call above that names its target.
    ASSERT_TRUE(doc.DoSave({}));
    EXPECT_EQ(doc.GetPath(), folder / "b.zvp");
    EXPECT_EQ(doc.GetTitle(), "b.zvp");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(std::filesystem::exists(folder / "a.zvp"));
    EXPECT_EQ(ReadRecentFiles().front(), (folder / "b.zvp").string());
}

TEST_F(DocFileTest, ClearingKeepsTheProjectSettingsButNotTheTree) {
    CDoc& doc = Doc();
    ASSERT_TRUE(doc.OnOpenDocument(kFixtures / "handmade.zvp"));
    // Drops the hints from opening, so that the list checked at the end comes from DeleteContents
    // alone.
    views.updates.clear();
    doc.DeleteContents();
    const CProjectModel& model = doc.Model();
    EXPECT_TRUE(model.Drivers().IsEmpty());
    EXPECT_EQ(model.Variables().Tags().GetCount(), 0u);
    EXPECT_EQ(model.Scripts().GetCount(), 0u);
    EXPECT_EQ(model.GetTagCount(), 0);
    EXPECT_EQ(model.Settings.UpdateInterval, 0);
    EXPECT_EQ(model.Servers.Rtu[0].EnablePort, 0);
    EXPECT_EQ(model.Servers.Rtu[0].ComPort, 1);
    EXPECT_EQ(model.Settings.LittleEndian, 1);
    EXPECT_EQ(model.Settings.GatewayIP, "10.1.2.3");
    // One hint for the clearing comes first, then one removal for each of the two drivers in the
    // fixture.
    EXPECT_EQ(views.Hints(), (std::vector<int>{kHintContentsCleared, kHintDriverRemoved, kHintDriverRemoved}));
}

}  // namespace
}  // namespace velmora::tool
