// The web commands as every shell carries them out: files in a temporary
// program folder, a recording host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/profile_store.h"
#include "manager/shell_commands.h"
#include "manager/upload_folder.h"
#include "support/host_action_test.h"
#include "temp_config_home.h"

namespace velmora {
namespace {

// A missing file reads as an empty string, so comparing with the expected text also shows that the
// file is there.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The program folder and the recording host come from the base fixture. The config home is a
// separate member, so an upload folder setting written by one test stays in that test's own
// settings.
class ShellCommands : public testing::HostActionTest {
protected:
    // Opening the stream creates the file but no directories, so a subfolder such as www has to
    // exist already.
    void Write(const std::filesystem::path& relative, const std::string& text) {
        std::ofstream(folder / relative, std::ios::binary) << text;
    }
    bool Exists(const std::filesystem::path& relative) const { return std::filesystem::exists(folder / relative); }

    testing::TempConfigHome home;
};

TEST_F(ShellCommands, QuitAndRebootReachOnlyTheirTargets) {
    // Quitting is only an answer to the calling shell and leaves the host alone; a reboot goes to
    // the host while the shell is told to keep running.
    EXPECT_EQ(RunWebCommand(0, folder), ShellNext::kQuit);
    EXPECT_TRUE(host->Actions().empty());
    EXPECT_EQ(RunWebCommand(1, folder), ShellNext::kKeepRunning);
    EXPECT_EQ(host->Actions(), std::vector<std::string>{"Reboot"});
    // These numbers, negative and large ones included, neither end the program nor reach the host:
    // the one action recorded is still the earlier reboot.
    for (int action : {4, 5, 7, -1, 1000}) EXPECT_EQ(RunWebCommand(action, folder), ShellNext::kKeepRunning);
    EXPECT_EQ(host->Actions().size(), 1u);
}

TEST_F(ShellCommands, ConfigurationFileActions) {
    Write("Accepter.xml", "active");
    Write("www/Accepter.xml", "published");

    EXPECT_EQ(RunWebCommand(6, folder), ShellNext::kKeepRunning);  // publish the active file
    EXPECT_EQ(ReadFile(folder / "www/Accepter.xml"), "active");

    // The published copy gets new text first, so that the direction of the next copy can be seen.
    Write("www/Accepter.xml", "uploaded");
    EXPECT_EQ(RunWebCommand(3, folder), ShellNext::kQuit);  // take the uploaded file, then quit
    EXPECT_EQ(ReadFile(folder / "Accepter.xml"), "uploaded");

    EXPECT_EQ(RunWebCommand(2, folder), ShellNext::kKeepRunning);  // delete the active file
    EXPECT_FALSE(Exists("Accepter.xml"));
    EXPECT_TRUE(Exists("www/Accepter.xml"));
}

TEST_F(ShellCommands, TheActiveFileLiesInTheConfiguredUploadFolder) {
    // This folder lies outside the program folder, so a command that ignored the setting would
    // find no active file.
    const std::filesystem::path uploads = home.Path() / "uploads";
    std::filesystem::create_directories(uploads);
    WriteRegString(kRunTimeCompany, kRunTimeApplication, kUploadSection, kUploadFolderSetting, uploads.string());
    std::ofstream(uploads / "Accepter.xml", std::ios::binary) << "uploaded";

    EXPECT_EQ(RunWebCommand(6, folder), ShellNext::kKeepRunning);
    EXPECT_EQ(ReadFile(folder / "www/Accepter.xml"), "uploaded");
    Write("www/Accepter.xml", "published");
    EXPECT_EQ(RunWebCommand(3, folder), ShellNext::kQuit);
    EXPECT_EQ(ReadFile(uploads / "Accepter.xml"), "published");
    // Taking the published file must write to the configured folder only and leave no second
    // active file in the program folder.
    EXPECT_FALSE(Exists("Accepter.xml"));
    EXPECT_EQ(RunWebCommand(2, folder), ShellNext::kKeepRunning);
    EXPECT_FALSE(std::filesystem::exists(uploads / "Accepter.xml"));
}

TEST_F(ShellCommands, MissingFilesLeaveEverythingAsItIs) {
    EXPECT_EQ(RunWebCommand(2, folder), ShellNext::kKeepRunning);
    EXPECT_EQ(RunWebCommand(6, folder), ShellNext::kKeepRunning);
    // Publishing without an active file must not leave an empty published file behind.
    EXPECT_FALSE(Exists("www/Accepter.xml"));
    // The quit answer of action 3 depends on the copy having succeeded.
    EXPECT_EQ(RunWebCommand(3, folder), ShellNext::kKeepRunning);  // no uploaded file: the program keeps running
    EXPECT_FALSE(Exists("Accepter.xml"));
}

}  // namespace
}  // namespace velmora
