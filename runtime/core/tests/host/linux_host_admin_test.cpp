// The Linux host interface on the parts that cannot change the host: the reboot
// command comes from the runtime's setting, and bad network values run nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/profile_store.h"
#include "host/host_admin.h"
#include "temp_config_home.h"

namespace velmora {
namespace {

class LinuxHostAdmin : public ::testing::Test {
protected:
    void SetUp() override { SetHostAdmin(nullptr); }
    void TearDown() override { SetHostAdmin(nullptr); }
    testing::TempConfigHome home;
};

TEST_F(LinuxHostAdmin, RebootRunsTheCommandOfTheSettingWithItsArguments) {
    const auto marker = home.Path() / "rebooted";
    WriteRegString(kRunTimeCompany, kRunTimeApplication, "Host", "RebootCommand",
                   "touch " + marker.string());
    EXPECT_TRUE(HostAdmin()->Reboot());
    EXPECT_TRUE(std::filesystem::exists(marker));

    WriteRegString(kRunTimeCompany, kRunTimeApplication, "Host", "RebootCommand", "false");
    EXPECT_FALSE(HostAdmin()->Reboot());
}

TEST_F(LinuxHostAdmin, NetworkValuesThatAreNotDottedAddressesRunNothing) {
    const NetworkAddress bad[] = {
        {"", "", ""},
        {"192.168.1.5", "255.255.255.0", ""},
        {"192.168.1.5 ", "255.255.255.0", "192.168.1.1"},
        {"192.168.1.5", "255.0.255.0", "192.168.1.1"},
        {"192.168.1.5\"", "255.255.255.0", "192.168.1.1"},
        {"192.168.1.5", "255.255.255.0", "192.168.1.1;reboot"},
    };
    for (const NetworkAddress& address : bad) {
        EXPECT_FALSE(HostAdmin()->SetIPAddress(address)) << address.ip << "|" << address.mask << "|" << address.gateway;
    }
}

}  // namespace
}  // namespace velmora
