// The Linux host interface on the parts that cannot change the host: the reboot
// command comes from the runtime's setting; address changes, adapters and memory
// go through a fake command runner, fake interface addresses and a meminfo file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/profile_store.h"
#include "host/host_admin.h"
#include "host/linux_host_admin.h"
#include "host/meminfo_status.h"
#include "temp_config_home.h"

namespace velmora {
namespace {

// Clearing the installed host before and after each test keeps a host from another test out of
// HostAdmin(). The reboot test relies on this: with nothing installed, HostAdmin() yields a host
// that runs the configured command. The temporary config home holds the settings the tests write.
class LinuxHostAdmin : public ::testing::Test {
protected:
    void SetUp() override { SetHostAdmin(nullptr); }
    void TearDown() override { SetHostAdmin(nullptr); }
    testing::TempConfigHome home;
};

TEST_F(LinuxHostAdmin, RebootRunsTheCommandOfTheSettingWithItsArguments) {
    // The marker file exists only if touch really ran and received the path as an argument of its
    // own.
    const auto marker = home.Path() / "rebooted";
    WriteRegString(kRunTimeCompany, kRunTimeApplication, "Host", "RebootCommand",
                   "touch " + marker.string());
    EXPECT_TRUE(HostAdmin()->Reboot());
    EXPECT_TRUE(std::filesystem::exists(marker));

    // The setting is changed without installing a new host, so the second Reboot shows that the
    // command is looked up again and that its failure reaches the caller.
    WriteRegString(kRunTimeCompany, kRunTimeApplication, "Host", "RebootCommand", "false");
    EXPECT_FALSE(HostAdmin()->Reboot());
}

// A host whose commands are recorded (and fail from the one named) and whose
// interface eth0 holds 192.168.1.88/24 behind gateway 192.168.1.1.
class FakeLinuxHost : public LinuxHostAdmin {
protected:
    // Each call builds a new host, but its callbacks capture this fixture. Commands from several
    // hosts therefore gather in one list, changes to addresses or failing take effect at the next
    // call, and the host must not outlive the test.
    std::shared_ptr<IHostAdmin> Host() {
        LinuxHostSystem system;
        system.run = [this](const std::vector<std::string>& argv) {
            std::string line;
            for (const std::string& arg : argv) line += (line.empty() ? "" : " ") + arg;
            // Recorded before the result is decided, so a command that is made to fail still shows
            // up in the list.
            commands.push_back(line);
            // With failing empty every command succeeds; otherwise those whose joined line
            // contains that text fail.
            return failing.empty() || line.find(failing) == std::string::npos;
        };
        system.addresses = [this] { return addresses; };
        system.defaultGateway = [](const std::string& name) { return name == "eth0" ? "192.168.1.1" : ""; };
        system.meminfoPath = (home.Path() / "meminfo").string();
        return NewLinuxHostAdmin(system);
    }
    std::vector<InterfaceAddress> addresses = {{"eth0", {"192.168.1.88", "255.255.255.0", ""}, 24},
                                               {"wlan0", {"10.9.0.7", "255.255.0.0", ""}, 16}};
    std::vector<std::string> commands;
    std::string failing;
};

TEST_F(FakeLinuxHost, NetworkValuesOtherThanAUnicastHostOfItsSubnetRunNothing) {
    const NetworkAddress bad[] = {
        {"", "", ""},
        {"192.168.1.5 ", "255.255.255.0", "192.168.1.1"},
        {"192.168.1.5", "255.0.255.0", "192.168.1.1"},
        {"192.168.1.5\"", "255.255.255.0", "192.168.1.1"},
        {"192.168.1.5", "255.255.255.0", "192.168.1.1;reboot"},
        {"0.0.0.0", "255.255.255.0", ""},
        {"255.255.255.255", "255.255.255.0", ""},
        {"224.0.0.5", "255.255.255.0", ""},
        {"127.0.0.5", "255.0.0.0", ""},
        {"192.168.1.0", "255.255.255.0", ""},
        {"192.168.1.255", "255.255.255.0", ""},
        {"192.168.1.5", "0.0.0.0", ""},
        {"192.168.1.5", "255.255.255.0", "192.168.1.5"},
        {"192.168.1.5", "255.255.255.0", "192.168.2.1"},
        {"192.168.1.5", "255.255.255.0", "192.168.1.255"},
    };
    for (const NetworkAddress& address : bad) {
        EXPECT_FALSE(Host()->SetIPAddress(address)) << address.ip << "|" << address.mask << "|" << address.gateway;
    }
    // One check after the loop is enough, because all the hosts built in it record into the same
    // list.
    EXPECT_TRUE(commands.empty());
}

TEST_F(FakeLinuxHost, TheNewAddressIsAddedInDecimalBeforeTheOldOneGoes) {
    // The label eth0:1 counts as an address of eth0, so it is removed there too, while the address
    // of wlan0 gets no command.
    addresses.push_back({"eth0:1", {"172.16.0.1", "255.255.0.0", ""}, 16});
    EXPECT_TRUE(Host()->SetIPAddress({"010.001.002.003", "255.255.0.0", "10.1.0.1"}));
    // The order matters: adding first means the interface is not left without an address, and the
    // route comes last because its gateway lies in the new subnet.
    const std::vector<std::string> expected = {"ip -4 address replace 10.1.2.3/16 dev eth0",
                                               "ip -4 address del 192.168.1.88/24 dev eth0",
                                               "ip -4 address del 172.16.0.1/16 dev eth0",
                                               "ip -4 route replace default via 10.1.0.1 dev eth0"};
    EXPECT_EQ(commands, expected);

    commands.clear();
    addresses.pop_back();
    // Deleting the old address here would remove the one just set, so only the replace command
    // runs. An empty gateway leaves the default route alone.
    EXPECT_TRUE(Host()->SetIPAddress({"192.168.1.88", "255.255.255.0", ""})) << "the same address, no gateway";
    EXPECT_EQ(commands, std::vector<std::string>{"ip -4 address replace 192.168.1.88/24 dev eth0"});
}

TEST_F(FakeLinuxHost, ARefusedNewAddressKeepsTheOldOne) {
    // This text matches the address command but not "route replace". The first command fails, and
    // neither a deletion nor a route change may follow.
    failing = "address replace";
    EXPECT_FALSE(Host()->SetIPAddress({"10.1.2.3", "255.255.0.0", "10.1.0.1"}));
    EXPECT_EQ(commands, std::vector<std::string>{"ip -4 address replace 10.1.2.3/16 dev eth0"});
}

TEST_F(FakeLinuxHost, TheConfiguredInterfaceIsNetworkOneEvenWithoutAnAddress) {
    const std::vector<NetworkAddress> listed = Host()->ListAdapters();
    ASSERT_EQ(listed.size(), 2u);
    // The fake addresses carry no gateway; the one listed here comes from the defaultGateway
    // callback.
    EXPECT_EQ(listed[0].ip + " " + listed[0].mask + " " + listed[0].gateway, "192.168.1.88 255.255.255.0 192.168.1.1");
    EXPECT_EQ(listed[1].ip, "10.9.0.7");

    // No fake address belongs to eth1. It still takes the first place with an empty entry, so the
    // other adapters move down one place instead of being taken for network one.
    WriteRegString(kRunTimeCompany, kRunTimeApplication, "Host", "NetworkInterface", "eth1");
    const std::vector<NetworkAddress> missing = Host()->ListAdapters();
    ASSERT_EQ(missing.size(), 3u);
    EXPECT_EQ(missing[0].ip + missing[0].mask + missing[0].gateway, "");
    EXPECT_EQ(missing[1].ip, "192.168.1.88");
}

TEST_F(FakeLinuxHost, UsedMemoryLeavesOutWhatIsAvailable) {
    std::ofstream(home.Path() / "meminfo") << "MemTotal:        8000000 kB\nMemFree:          500000 kB\n"
                                              "MemAvailable:    6000000 kB\nBuffers:          100000 kB\n"
                                              "Cached:          5000000 kB\n";
    const std::optional<MemoryStatus> status = Host()->GetMemoryStatus();
    ASSERT_TRUE(status);
    // The file counts in units of 1024 bytes: 8000000 * 1024 = 8192000000. Used is total minus
    // available, 2000000 * 1024 = 2048000000, which is 25 percent. Going by MemFree instead would
    // report 7500000 kB as used.
    EXPECT_EQ(status->totalBytes, 8192000000u);
    EXPECT_EQ(status->usedBytes, 2048000000u);
    EXPECT_EQ(status->loadPercent, 25u);

    // No status is given when MemAvailable is missing or not a number, or when the total is zero
    // and no percentage can be formed.
    for (const char* text : {"MemTotal: 8000000 kB\n", "MemTotal: 8000000 kB\nMemAvailable: x kB\n",
                             "MemTotal: 0 kB\nMemAvailable: 0 kB\n"}) {
        EXPECT_FALSE(MemoryStatusFromMeminfo(text)) << text;
    }
}

}  // namespace
}  // namespace velmora
