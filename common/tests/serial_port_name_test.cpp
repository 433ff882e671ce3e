/*
 * Checks how a COM name becomes a device path. COM names count from 1 and ttyS devices from 0, so
 * "COM12" gives /dev/ttyS11.
 */
#include "common/serial_port_name.h"

#include <gtest/gtest.h>

#include "common/profile_store.h"
#include "temp_config_home.h"

namespace velmora {
namespace {

TEST(SerialPortName, ResolvesComNamesPathsAndTheMap) {
    testing::TempConfigHome home;
    // An entry in the map, stored without the colon, overrides the counting rule, which would give
    // COM5 /dev/ttyS4.
    WriteRegString(kRunTimeCompany, kRunTimeApplication, "Serial Ports", "COM5", "/dev/ttyUSB0");
    struct Case { const char* name; std::optional<std::string> path; } cases[] = {
        {"COM1:", "/dev/ttyS0"},
        {"COM9:", "/dev/ttyS8"},
        {"\\\\.\\COM12", "/dev/ttyS11"},
        {"com2", "/dev/ttyS1"},
        {"COM5:", "/dev/ttyUSB0"},
        {"/dev/pts/7", "/dev/pts/7"},
        {"COM0:", std::nullopt},
        {"COMX:", std::nullopt},
        {"ttyS0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveSerialPortName(c.name), c.path) << c.name;
}

}  // namespace
}  // namespace velmora
