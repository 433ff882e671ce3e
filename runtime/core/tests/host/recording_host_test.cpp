// The recording host: actions are recorded in memory and in the record file;
// values the Linux host would refuse never reach it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "host/pending_network.h"
#include "host/recording_host_admin.h"
#include "manager/shell_commands.h"

namespace velmora::test {
namespace {

// The recording host is installed as the global host, so code that asks for the host admin reaches
// it as well. Pending network settings are global too and outlive a test, which is why both
// adapters are cleared afterwards along with the record file.
class RecordingHost : public ::testing::Test {
protected:
    void SetUp() override { SetHostAdmin(host); }
    void TearDown() override {
        SetHostAdmin(nullptr);
        SetPendingNetwork(1, {});
        SetPendingNetwork(2, {});
        std::filesystem::remove(recordFile);
    }

    // A file that does not exist reads as empty text, which the test of refused values relies on.
    std::string RecordedText() const {
        std::ifstream in(recordFile, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The process id keeps test processes running side by side apart. This member must stay
    // declared before host, whose initializer uses it.
    std::filesystem::path recordFile =
        std::filesystem::temp_directory_path() / ("velmora-host-" + std::to_string(::getpid()) + ".txt");
    std::shared_ptr<CRecordingHostAdmin> host = std::make_shared<CRecordingHostAdmin>(recordFile);
};

TEST_F(RecordingHost, ActionsAreRecordedInOrderAndInTheFile) {
    EXPECT_TRUE(host->SetLocalTime({2024, 2, 29, 13, 4, 5}));
    EXPECT_TRUE(host->Reboot());
    const std::vector<std::string> expected = {"SetLocalTime 2024-02-29 13:04:05", "Reboot"};
    EXPECT_EQ(host->Actions(), expected);
    EXPECT_EQ(RecordedText(), "SetLocalTime 2024-02-29 13:04:05\nReboot\n");
}

TEST_F(RecordingHost, MemoryFiguresAboveFourGiBAreKeptWhole) {
    const std::optional<MemoryStatus> status = host->GetMemoryStatus();
    ASSERT_TRUE(status);
    // 8589934592 is 8 GiB, which a 32-bit count would wrap to 0. Used is 5 GiB, and 5 / 8 = 62.5
    // percent is cut to 62.
    EXPECT_EQ(status->totalBytes, 8589934592u);
    EXPECT_EQ(status->usedBytes, 5368709120u);
    EXPECT_EQ(status->loadPercent, 62u);
}

TEST_F(RecordingHost, ApplyingThePendingSettingsChangesTheFirstAdapterOnly) {
    // Settings stored for adapter 2 alone must not lead to any host action.
    SetPendingNetwork(2, {"10.0.0.2", "255.0.0.0", "10.0.0.1"});
    ApplyPendingNetwork();  // the first adapter's settings are still empty
    EXPECT_TRUE(host->Actions().empty());
    SetPendingNetwork(1, {"10.1.2.3", "255.255.0.0", "10.1.0.1"});
    ApplyPendingNetwork();
    EXPECT_EQ(host->Actions(), std::vector<std::string>{"SetIPAddress 10.1.2.3 255.255.0.0 10.1.0.1"});
    // The applied address also replaces the listed one, so a later query sees the change.
    ASSERT_EQ(host->ListAdapters().size(), 1u);
    EXPECT_EQ(host->ListAdapters()[0].ip, "10.1.2.3");
}

TEST_F(RecordingHost, ValuesTheLinuxHostWouldRefuseAreNotRecorded) {
    const NetworkAddress invalid[] = {
        {"10.1.2.3 ", "255.255.0.0", "10.1.0.1"}, {"10.1.2.3", "255.0.255.0", "10.1.0.1"},
        {"10.1.2.3", "255.255.0.0", "\"10.1.0.1\""}, {"10.1.2.3", "255.255.0.0", "10.2.0.1"},
        {"-c", "255.255.0.0", "10.1.0.1"}, {"255.255.255.255", "255.255.0.0", ""},
    };
    for (const NetworkAddress& address : invalid) {
        EXPECT_FALSE(host->SetIPAddress(address)) << address.ip << " " << address.mask << " " << address.gateway;
    }
    EXPECT_TRUE(host->Actions().empty());
    EXPECT_EQ(RecordedText(), "");
}

}  // namespace
}  // namespace velmora::test
