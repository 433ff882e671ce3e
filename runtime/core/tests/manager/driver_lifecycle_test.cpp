// Start, stop and reload of the runtime manager with the fake driver plug-ins
// and the real slavekit: what the plug-ins see, the polling time, a missing
// plug-in, and a restart that reads the same project again.
#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <string>
#include <vector>

#include "common/file_ops.h"
#include "manager_fixture.h"
#include "project/run_device.h"
#include "project/run_tag.h"
#include "script/script_engine.h"

namespace velmora::test {
namespace {

// A libmodbus master on the manager's TCP server, unit 1.
class Master {
public:
    // Creating the context does not connect yet. Connecting is retried until it succeeds or
    // PollUntil gives up, so a test must check Connected() or the result of a transfer. The
    // response timeout of 2 seconds keeps a silent server from blocking a test for long.
    explicit Master(int port) : m_ctx(modbus_new_tcp("127.0.0.1", port)) {
        modbus_set_slave(m_ctx, 1);
        modbus_set_response_timeout(m_ctx, 2, 0);
        // The server starts with the manager; give it a moment.
        m_connected = PollUntil([this] { return modbus_connect(m_ctx) == 0; });
    }
    // Freeing the context does not close the connection, so closing comes first.
    ~Master() {
        modbus_close(m_ctx);
        modbus_free(m_ctx);
    }
    bool Connected() const { return m_connected; }
    // The tests count registers from 1 and libmodbus from 0, so register 10 goes out as address 9.
    // The library answers the number of registers written, here 1 on success.
    bool Write(int address, uint16_t value) { return modbus_write_register(m_ctx, address - 1, value) == 1; }
    // A failed read answers -1, which no 16-bit register value can equal.
    int Read(int address) {
        uint16_t value = 0;
        return modbus_read_registers(m_ctx, address - 1, 1, &value) == 1 ? value : -1;
    }
    // A write of a memory tag's register goes through the command queue and comes back served.
    bool WriteServedBack(int address, uint16_t value) {
        return Write(address, value) && PollUntil([&] { return Read(address) == value; });
    }

private:
    // Owned by this object and freed in the destructor, so a Master must not be copied.
    modbus_t* m_ctx;
    bool m_connected = false;
};

// Collects the names as strings of their own, so a list taken before a reload can still be
// compared after the tree has been rebuilt.
std::vector<std::string> VariableNames(CRunTimeManager& manager) {
    std::vector<std::string> names;
    CRunDevice& variables = manager.Tree().Variables();
    for (int i = 0; i < variables.TagCount(); ++i) names.push_back(variables.Tag(i).Name());
    return names;
}

using DriverLifecycle = ManagerTest;

TEST_F(DriverLifecycle, StopCallsDOStopOncePerDriverAndRemoveChannelOncePerCreatedChannel) {
    const std::string device = DeviceXml("D", 1, TagXml("A", 2, 1) + TagXml("B", 4, 2));
    Load(ProjectXml(port, "",
                    DriverXml("P1", "fakebatch", 500,
                              ChannelXml("10.0.0.1", device) + ChannelXml("10.0.0.2", DeviceXml("E", 2, ""))) +
                        DriverXml("P2", "fakeplain", 500, ChannelXml("10.0.0.3", DeviceXml("F", 3, "")))));
    Manager().Start();
    // P1 has two channels, and both of its tags belong to device D; device E has none. P2 is
    // counted by its own plug-in.
    EXPECT_EQ(CountCalls(Batch(), "CreateNetWorkChannel"), 2u);
    EXPECT_EQ(CountCalls(Batch(), "AddTag"), 2u);
    // Clearing the calls of the start leaves only those made by the stop for the exact comparison
    // below.
    Batch().ClearCalls();
    Plain().ClearCalls();

    Manager().Stop();
    // The order is part of the check: a driver is stopped before its channels are removed, so it
    // no longer polls a channel that is going away.
    EXPECT_EQ(Batch().Calls(), (std::vector<std::string>{"DOStop", "RemoveChannel 10.0.0.1", "RemoveChannel 10.0.0.2"}));
    EXPECT_EQ(Plain().Calls(), (std::vector<std::string>{"DOStop", "RemoveChannel 10.0.0.3"}));
    // A stop also empties the tree of drivers, so a new start with them needs another load.
    EXPECT_EQ(Manager().Tree().DriverCount(), 0);
}

TEST_F(DriverLifecycle, PollingTimeIsRaisedTo100) {
    struct Case {
        int configured;
        int used;
    };
    // Values below 100 are raised to it, such as 50 and 0; 100 itself and anything above pass
    // unchanged.
    for (const Case& c : {Case{50, 100}, Case{0, 100}, Case{100, 100}, Case{101, 101}, Case{1000, 1000}}) {
        // The fake plug-in keeps its calls across loads, so without this the DOStart of an earlier
        // turn would be compared as well.
        Plain().ClearCalls();
        Load(ProjectXml(port, "", DriverXml("P", "fakeplain", c.configured, ChannelXml("10.0.0.1", ""))));
        Manager().Start();
        EXPECT_EQ(Plain().CallsStartingWith({"DOStart"}),
                  std::vector<std::string>{"DOStart " + std::to_string(c.used)})
            << c.configured;
        // The tree holds the raised value too, not just the call to the plug-in. It has to be read
        // before the stop, which removes the drivers.
        EXPECT_EQ(Manager().Tree().Driver(0).PollingTime(), c.used);
        Manager().Stop();
    }
}

TEST_F(DriverLifecycle, AMissingPlugInIsLoggedAndTheRuntimeRunsWithoutIt) {
    // Three drivers: one whose plug-in file does not exist, one whose name leads out of the
    // plug-in folder, and one that loads. The memory tag M is there to show that the servers still
    // work.
    Load(ProjectXml(port, "",
                    DriverXml("Gone", "nosuchplugin", 500, ChannelXml("10.0.0.9", DeviceXml("G", 1, TagXml("A", 2, 1)))) +
                        DriverXml("Bad", "../fakeplain", 500, "") +
                        DriverXml("P", "fakeplain", 500, ChannelXml("10.0.0.1", DeviceXml("D", 2, TagXml("B", 2, 1)))),
                    VarXml("M", 2, 10)));
    const std::string missing = (ProgramFolder() / "Plugin" / "nosuchplugin.so").string();
    EXPECT_TRUE(HasLogLine("Failed to Load  '" + missing + "'!"));
    EXPECT_TRUE(HasLogLine("Failed to Load  '../fakeplain'!"));  // refused, never opened
    EXPECT_TRUE(HasLogLine("Succeed to Load  '" + (ProgramFolder() / "Plugin" / "fakeplain.so").string() + "'!"));
    // Drivers that failed to load stay in the tree, so positions and names still follow the
    // project.
    ASSERT_EQ(Manager().Tree().DriverCount(), 3);

    Manager().Start();
    // The full name joins driver, channel, device and tag with dots. The tag is reported at the
    // start, when it would have been handed to the plug-in.
    EXPECT_TRUE(HasLogLine("Failed to add 'Gone.C.G.A'!"));
    EXPECT_EQ(CountCalls(Plain(), "DOStart"), 1u);
    EXPECT_EQ(CountCalls(Plain(), "AddTag"), 1u);  // only the loaded driver's tag reached a plug-in
    // The servers run: the memory tag, served in the missing driver's unit, takes a master's write.
    Master master(port);
    // Without a connection the write below could only fail, so the test ends here.
    ASSERT_TRUE(master.Connected());
    EXPECT_TRUE(master.WriteServedBack(10, 4321));
    Manager().Stop();
}

TEST_F(DriverLifecycle, ASerialChannelWhoseSettingsThePlugInRefusesIsLoggedWithItsRate) {
    // Builds a channel that differs only in name and rate, so the rate alone decides which one is
    // refused.
    const auto serialChannel = [](const std::string& name, int baud) {
        return "<Channel Name=\"" + name + "\" Port=\"3\" Baud=\"" + std::to_string(baud) +
               "\" DataBits=\"8\" Parity=\"0\" Stop=\"0\" Flow=\"0\" TimeOut=\"100\"><Devices>" +
               DeviceXml("D", 2, TagXml("A", 2, 1)) + "</Devices></Channel>";
    };
    Load(ProjectXml(port, "",
                    "<Driver Name=\"P\" PluginName=\"fakeplain\" PluginType=\"2\" PollingTime=\"500\"><Channels>" +
                        serialChannel("Zero", 0) + serialChannel("Fast", 56000) + "</Channels></Driver>"));
    Manager().Start();
    // The port number in the project counts from 0, so Port 3 is reported as COM4. The line names
    // the channel and its settings so that the wrong one can be found.
    EXPECT_TRUE(HasLogLine("Channel 'Zero': serial port COM4: refuses 0 baud, 8 data bits, stop bits code 0, "
                           "parity code 0"))
        << ::testing::PrintToString(LogLines());
    // The refused channel was offered to the plug-in as well; the refusal is the plug-in's answer
    // and does not keep the next channel from being created.
    EXPECT_EQ(CountCalls(Plain(), "CreateSerialPortChannel"), 2u);
    for (const std::string& line : LogLines())
        EXPECT_EQ(line.find("Channel 'Fast': serial port"), std::string::npos) << line;
    Manager().Stop();
}

TEST_F(DriverLifecycle, ReloadReadsTheSameMemoryTagsAndScriptsAndTheQueueRunsAgain) {
    // Three variables are written, but the one whose name starts with $ belongs to device D, so
    // two memory tags are expected.
    const std::string project =
        ProjectXml(port, "", DriverXml("P", "fakeplain", 500, ChannelXml("10.0.0.1", DeviceXml("D", 1, TagXml("A", 2, 1)))),
                   VarXml("M", 2, 10) + VarXml("N", 4, 12, "Value=\"7\"") + VarXml("$.P.C.D.CommStatus", 1, 1),
                   ScriptXml("S1", "var a = 1;") + ScriptXml("S2", "var b = 2;"));
    Load(project);
    const std::vector<std::string> first = VariableNames(Manager());
    ASSERT_EQ(first.size(), 2u);  // the status tag belongs to its device
    ASSERT_EQ(Manager().Scripts().ScriptCount(), 2u);
    Manager().Start();
    // The temporary Master lives until the end of this statement, so its connection is closed
    // before the manager stops.
    EXPECT_TRUE(Master(port).WriteServedBack(10, 11));
    Manager().Stop();

    Load(project);
    EXPECT_EQ(VariableNames(Manager()), first);
    EXPECT_EQ(Manager().Scripts().ScriptCount(), 2u);
    // The 7 comes from the Value attribute in the project, which the second load has to apply
    // again.
    EXPECT_EQ(Manager().FindItem("N")->Snapshot().value.Get().value.dword, 7u);
    Manager().Start();
    // A different number than in the first run, so a register still holding 11 cannot pass for a
    // served write.
    EXPECT_TRUE(Master(port).WriteServedBack(10, 22));
    Manager().Stop();
    EXPECT_EQ(VariableNames(Manager()), first);  // a stop keeps the memory tags
}

TEST_F(DriverLifecycle, ARestartWithoutAReadableProjectDropsTheEarlierMemoryTagsAndScripts) {
    const std::string project = ProjectXml(port, "LittleEndian=\"1\"", "", VarXml("M", 2, 10), ScriptXml("S1", "var a = 1;"));
    struct Case {
        const char* what;
        const char* text;  // none: the file is gone
    };
    // In each case there is no usable project: the file is gone, its root element is the wrong
    // one, or it is empty.
    for (const Case& c : {Case{"a missing file", nullptr}, Case{"no root KVZ", "<Other Port=\"1\"/>"},
                          Case{"no XML at all", ""}}) {
        // A good project comes first in each turn, so there are tags, scripts and settings that
        // the failed load could wrongly keep.
        Load(project);
        ASSERT_EQ(VariableNames(Manager()).size(), 1u);
        Manager().Start();
        Manager().Stop();
        // The file is written in any case, because that call answers the path which the
        // missing-file case then removes.
        const std::filesystem::path file = WriteProject(c.text ? c.text : "");
        if (!c.text) std::filesystem::remove(file);

        Manager().LoadRecentProject();
        EXPECT_TRUE(VariableNames(Manager()).empty()) << c.what;
        // Looking the tag up by name must fail too, not just the listing of the tree.
        EXPECT_EQ(Manager().FindItem("M"), nullptr) << c.what;
        EXPECT_EQ(Manager().Scripts().ScriptCount(), 0u) << c.what;
        EXPECT_EQ(Manager().Settings().LittleEndian, 1) << c.what << ": the settings of the earlier load stay";
        // The manager must still start and stop with neither tags nor scripts loaded.
        Manager().Start();
        Manager().Stop();
    }
}

}  // namespace
}  // namespace velmora::test
