// Root settings of the project file: serial server fallbacks, port names,
// baud table, data bits and the web port; a project that cannot be loaded and
// a Modbus port out of range are logged.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/profile_store.h"
#include "common/xml_document.h"
#include "manager/run_time_settings.h"
#include "manager_fixture.h"

namespace velmora::test {
namespace {

// Parses a lone root element and moves the document onto it, which is where LoadRoot() reads its
// attributes. The expectations don't stop the function, so after a failure it still returns
// settings.
RunTimeSettings ReadRoot(const std::string& attributes) {
    CXmlDocument doc;
    EXPECT_TRUE(doc.SetText("<KVZ " + attributes + "/>"));
    EXPECT_TRUE(doc.FindElement("KVZ"));
    RunTimeSettings settings;
    settings.LoadRoot(doc);
    return settings;
}

TEST(RootSettings, SecondAndThirdServerTakeTheLineSettingsOfTheFirstWhenMissing) {
    // The first server gives baud index 7 (38400), DataBits 0 (7 bits), two stop bits and parity
    // 1. Server two has an empty BaudRate2 and no other line settings, so it takes all of these.
    // Server three has its own baud index 3 (2400) and parity, and takes only the rest.
    const RunTimeSettings settings = ReadRoot(
        "EnablePort=\"1\" ComPort=\"4\" BaudRate=\"7\" DataBits=\"0\" StopBits=\"2\" Paritybits=\"1\" "
        "ComPort2=\"5\" BaudRate2=\"\" BaudRate3=\"3\" Paritybits3=\"0\"");
    const SerialServerSettings& second = settings.Servers[1];
    EXPECT_EQ(second.EnablePort, 0);  // no fallback: disabled
    EXPECT_EQ(second.ComPort, 5);
    EXPECT_EQ(second.Baud(), 38400u);  // empty counts as missing
    EXPECT_EQ(second.DataBitCount(), 7);
    EXPECT_EQ(second.StopBits, 2);
    EXPECT_EQ(second.Paritybits, 1);
    const SerialServerSettings& third = settings.Servers[2];
    EXPECT_EQ(third.EnablePort, 0);
    EXPECT_EQ(third.ComPort, 0);  // no fallback: COM1
    EXPECT_EQ(third.Baud(), 2400u);
    // The explicit 0 wins over the first server's 1: only a missing or empty attribute falls back,
    // not a zero.
    EXPECT_EQ(third.Paritybits, 0);
    EXPECT_EQ(third.StopBits, 2);
}

// A root that was read but lacks an attribute gives 0, even for Port, unlike the 502 that holds
// when no root was ever read. Zero still has a meaning as an index: 300 baud and 7 data bits.
TEST(RootSettings, MissingAttributesReadZero) {
    const RunTimeSettings settings = ReadRoot("Version=\"1\"");
    EXPECT_EQ(settings.Port, 0);
    EXPECT_EQ(settings.UpdateInterval, 0);
    EXPECT_EQ(settings.Servers[0].Baud(), 300u);  // index 0
    EXPECT_EQ(settings.Servers[0].DataBitCount(), 7);
    EXPECT_EQ(settings.WhichPort, 0);
}

TEST(RootSettings, PortNamesBaudIndexAndDataBits) {
    struct Case {
        int comPort;
        const char* name;
    };
    // ComPort counts from 0, so 8 is COM9. From COM10 on, Windows needs the device path prefix to
    // open a port, hence the change of form between 8 and 9.
    for (const Case& c : {Case{0, "COM1:"}, Case{8, "COM9:"}, Case{9, "\\\\.\\COM10"}, Case{15, "\\\\.\\COM16"}}) {
        SerialServerSettings server;
        server.ComPort = c.comPort;
        EXPECT_EQ(server.PortName(), c.name) << c.comPort;
    }
    struct Rate {
        int index;
        uint32_t baud;
    };
    // The table ends at index 10 (115200). An index on either side of it, such as 11 or -1, gives
    // 9600, the same rate as index 5.
    for (const Rate& r : {Rate{0, 300}, Rate{5, 9600}, Rate{7, 38400}, Rate{8, 56000}, Rate{10, 115200},
                          Rate{11, 9600}, Rate{-1, 9600}}) {
        EXPECT_EQ(BaudRateFromIndex(r.index), r.baud) << r.index;
    }
    // Only 0 selects 7 data bits; other values, negative ones included, give 8.
    for (const int dataBits : {1, 2, -1}) {
        SerialServerSettings server;
        server.DataBits = dataBits;
        EXPECT_EQ(server.DataBitCount(), 8) << dataBits;
    }
}

TEST(RootSettings, WebPortChoiceIsRead) {
    for (const int choice : {1, 2, 3}) {
        EXPECT_EQ(ReadRoot("WhichPort=\"" + std::to_string(choice) + "\"").WhichPort, choice);
    }
}

using ManagerSettings = ManagerTest;

// The second file is well-formed, but its root has another name, so its Port of 1 must not be
// taken and the values of the first load stay. WhichPort 1 from that first load still gives web
// port 81.
TEST_F(ManagerSettings, AFileWithoutTheRootKeepsTheEarlierSettings) {
    Load(ProjectXml(port, "UpdateInterval=\"30\" LittleEndian=\"1\" WhichPort=\"1\"", ""));
    ASSERT_EQ(Manager().Settings().Port, port);
    Load("<?xml version=\"1.0\"?><Other Port=\"1\"/>");
    EXPECT_EQ(Manager().Settings().Port, port);
    EXPECT_EQ(Manager().Settings().UpdateInterval, 30);
    EXPECT_EQ(Manager().Settings().LittleEndian, 1);
    EXPECT_EQ(Manager().WebPort(), 81);
}

// This is the manager's first load and the text has no root, so the values seen are those the
// settings start with.
TEST_F(ManagerSettings, WithoutAProjectTheDefaultsHold) {
    Load("");  // not XML at all
    EXPECT_EQ(Manager().Settings().Port, 502);
    EXPECT_EQ(Manager().WebPort(), 80);
    EXPECT_EQ(Manager().Tree().DriverCount(), 0);
    for (const SerialServerSettings& server : Manager().Settings().Servers) EXPECT_EQ(server.EnablePort, 0);
}

TEST_F(ManagerSettings, AProjectFileThatCannotBeLoadedIsLoggedWithItsPath) {
    // A normal load comes first because it creates the manager and the profile that the cases then
    // change.
    Load(ProjectXml(port, "", ""));
    const std::filesystem::path profile = ProfileFilePath(kToolCompany, kToolApplication);
    const std::filesystem::path missing = folder / "missing.zvp";
    const std::filesystem::path aFolder = folder / "folder.zvp";
    std::filesystem::create_directories(aFolder);
    const struct {
        const char* what;
        std::optional<std::string> file;
        std::string line;
    } cases[] = {
        {"no File1", std::nullopt, "No project: [Recent File List] File1 of '" + profile.string() + "' names none"},
        {"a missing file", missing.string(), "Project file not found: '" + missing.string() + "'"},
        {"a folder", aFolder.string(), "The project '" + aFolder.string() + "' is not a file"},
    };
    // Each case rewrites only File1 and lets the manager look it up itself, instead of passing a
    // path through Load(). The captured lines pile up over the loop, but the three messages
    // differ, so one case can't pass on the line of another.
    for (const auto& c : cases) {
        WriteRegString(kToolCompany, kToolApplication, "Recent File List", std::string_view("File1"), c.file);
        Manager().LoadRecentProject();
        EXPECT_TRUE(HasLogLine(c.line)) << c.what << ": " << ::testing::PrintToString(LogLines());
    }
}

TEST_F(ManagerSettings, AModbusPortOutside1To65535IsRefusedWithALogLine) {
    // The values sit just outside both ends of the range and far beyond it. Cut to 16 bits, 65536
    // would become 0 and 99999 would become 34463, so the check has to be made on the full
    // integer.
    for (const int outside : {0, -1, 65536, 99999}) {
        Load(ProjectXml(outside, "", ""));
        Manager().Start();
        // This local hides the fixture's port, which plays no part here.
        const std::string port = std::to_string(outside);
        EXPECT_TRUE(HasLogLine("Modbus TCP server not started: port " + port + " is outside 1-65535"))
            << ::testing::PrintToString(LogLines());
        EXPECT_FALSE(HasLogLine("Modbus TCP server on port " + port)) << "served on another port than the project's";
        Manager().Stop();
    }
}

}  // namespace
}  // namespace velmora::test
