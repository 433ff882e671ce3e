// Scripts run by a real runtime manager: SetTagValue on a device tag reaches its
// own unit's registers, and time-of-day scripts follow an injected clock.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/wait_until.h"
#include <modbus.h>

#include "fake_script_host.h"
#include "manager/run_time_manager.h"
#include "project/run_tag.h"
#include "script/script_clock.h"
#include "support/runtime_process.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Waits up to 10 s.
bool WaitUntil(const std::function<bool()>& ready) { return testing::WaitUntil(ready, 10s); }
using testing::FakeScriptClock;
using testing::TodayAt;

// The script text goes into the XML unescaped, so it must hold no < or &.
std::string Script(int type, const std::string& js, const std::string& atTime = "") {
    return "<script Interval=\"0\" ExecuteType=\"" + std::to_string(type) + "\" AtTime=\"" + atTime + "\"><js>" + js +
           "</js></script>";
}

// Number() makes the + an addition: a text '4' plus 1 would otherwise give '41'.
std::string Increment(const std::string& tag) {
    return "SetTagValue('" + tag + "', Number(ReadFromTag('" + tag + "')) + 1);";
}

// A manager on a project written to a temporary file, its Modbus server on a free port.
class ManagerScriptTest : public ::testing::Test {
protected:
    ManagerScriptTest() : port(testing::PickFreePort()) {
        // mkdtemp overwrites the six X in place, so the pattern has to be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-scripts-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    ~ManagerScriptTest() override {
        // The manager goes before its folder, since the project it loaded lives there; the error
        // code keeps a failed removal from throwing out of the destructor.
        manager.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void Load(const std::string& devices, const std::string& vars, const std::string& scripts) {
        const std::filesystem::path project = folder / "project.zvp";
        // The unnamed stream closes at the end of this statement, so the whole project is written
        // before LoadProject reads it.
        std::ofstream(project) << "<KVZ Version=\"1\" Port=\"" << port
                               << "\"><Driver Name=\"P\" PluginName=\"absent\" PluginType=\"1\"><Channels>"
                                  "<Channel Name=\"C\"><Devices>"
                               << devices << "</Devices></Channel></Channels></Driver><Vars>" << vars
                               << "</Vars><JSs>" << scripts << "</JSs></KVZ>";
        manager->LoadProject(project);
    }
    int Value(const std::string& name) {
        std::string text;
        // An unknown tag leaves the text empty, which atoi turns into 0.
        if (CRunTag* tag = manager->FindItem(name)) tag->GetValueText(text);
        return std::atoi(text.c_str());
    }

    const int port;
    std::filesystem::path folder;
    // Exists before Load, so a test can hand it a clock first.
    std::unique_ptr<CRunTimeManager> manager = std::make_unique<CRunTimeManager>();
};

// Holding register `modbusAddr` (counted from 1) of a unit, read by a libmodbus master.
int ReadServedRegister(int port, int unit, int modbusAddr) {
    modbus_t* master = modbus_new_tcp("127.0.0.1", port);
    modbus_set_slave(master, unit);
    uint16_t value = 0;
    // The protocol counts registers from 0, so address 5 is requested as 4. A failed connection or
    // read gives -1, which no 16-bit register value can equal, so a caller can poll until the
    // server answers.
    const bool read = modbus_connect(master) == 0 && modbus_read_registers(master, modbusAddr - 1, 1, &value) == 1;
    modbus_close(master);
    modbus_free(master);
    return read ? value : -1;
}

TEST_F(ManagerScriptTest, SetTagValueOnADeviceTagWritesItsOwnUnit) {
    // Device tags keep ModbusID 1, yet their registers belong to their own device's unit.
    Load("<Device Name=\"First\" DeviceID=\"1\" AO=\"20\"><Tags/></Device>"
         "<Device Name=\"Second\" DeviceID=\"2\" AO=\"20\"><Tags>"
         "<Tag ItemID=\"Level\" DataType=\"2\" ModbusType=\"3\" ModbusAddr=\"5\"/>"
         "<Tag ItemID=\"Total\" DataType=\"4\" ModbusType=\"3\" ModbusAddr=\"7\"/></Tags></Device>",
         "", Script(0, "SetTagValue('P.C.Second.Level', '77'); SetTagValue('P.C.Second.Total', 65539);"));
    manager->Start();

    ASSERT_TRUE(WaitUntil([&] { return ReadServedRegister(port, 2, 5) == 77; }));
    // 65539 is 1 * 65536 + 3, so the 32-bit value fills register 7 with 3 and register 8 with 1.
    EXPECT_EQ(ReadServedRegister(port, 2, 7), 3) << "low half first without LittleEndian";
    EXPECT_EQ(ReadServedRegister(port, 2, 8), 1);
    // A 0 also shows that unit 1 answered; a failed read would give -1.
    for (const int address : {5, 7, 8}) EXPECT_EQ(ReadServedRegister(port, 1, address), 0) << "unit 1, " << address;
    CRunTag* level = manager->FindItem("P.C.Second.Level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Quality(), kQualityGood);
    EXPECT_EQ(Value("P.C.Second.Level"), 77);
}

TEST_F(ManagerScriptTest, TimeOfDayScriptRunsWhenTheInjectedClockReachesItsTime) {
    auto clock = std::make_unique<FakeScriptClock>();
    // The manager takes ownership below; this reference stays usable for moving the time as long
    // as the manager keeps the clock.
    FakeScriptClock& now = *clock;
    now.Set(TodayAt(8, 29, 58));
    manager->SetScriptClock(std::move(clock));
    Load("<Device Name=\"Server\" DeviceID=\"1\" AO=\"20\"><Tags/></Device>",
         "<Tag ItemID=\"Hits\" DataType=\"2\" ModbusType=\"3\" ModbusAddr=\"1\"/>"
         "<Tag ItemID=\"Beat\" DataType=\"2\" ModbusType=\"3\" ModbusAddr=\"2\"/>"
         "<Tag ItemID=\"Never\" DataType=\"2\" ModbusType=\"3\" ModbusAddr=\"3\"/>",
         Script(2, Increment("Hits"), "08:30:00") + Script(0, Increment("Beat")) +
             Script(2, Increment("Never"), "083000"));
    manager->Start();

    // Rounds pass while the clock stands before the time.
    ASSERT_TRUE(WaitUntil([&] { return Value("Beat") >= 5; }));
    EXPECT_EQ(Value("Hits"), 0);

    now.Set(TodayAt(8, 30, 0, 400));
    ASSERT_TRUE(WaitUntil([&] { return Value("Hits") >= 1; }));
    EXPECT_EQ(ReadServedRegister(port, 1, 1), Value("Hits"));

    now.Set(TodayAt(8, 30, 5));
    // Counted after the clock moved, so five more beats mean that scripts ran on at the new time
    // before Hits is judged.
    const int beat = Value("Beat");
    ASSERT_TRUE(WaitUntil([&] { return Value("Beat") >= beat + 5; }));
    EXPECT_LE(Value("Hits"), 2) << "runs at most in the two seconds 08:30:00 and 08:30:01";
    // Hits is noted first and compared after five further beats, so a late run would show as a
    // difference.
    const int hits = Value("Hits");
    const int later = Value("Beat");
    ASSERT_TRUE(WaitUntil([&] { return Value("Beat") >= later + 5; }));
    EXPECT_EQ(Value("Hits"), hits) << "ran again after its time";
    EXPECT_EQ(Value("Never"), 0) << "an AtTime without ':' ran";
}

}  // namespace
}  // namespace velmora
