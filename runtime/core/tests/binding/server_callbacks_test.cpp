// slavekit's callbacks with a real Modbus TCP server and a libmodbus master:
// writes to memory tags come back as served registers in both word orders,
// and every frame lands in the server ring.
#include <gtest/gtest.h>

#include "support/runtime_process.h"
#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "binding/server_callbacks.h"
#include "binding_project.h"
#include "command_fixture.h"
#include "command/command_queue.h"
#include "frames/frame_monitor.h"
#include "project/run_device.h"

namespace velmora {
namespace {

// Runs slavekit's TCP server inside the test process and drives it with a libmodbus master over
// loopback. A master's write goes through the enabled CServerCallbacks into a CCommandQueue, whose
// worker brings it to memory tags or to the driver; frames go to a CFrameMonitor. Callbacks have
// to be enabled before the master writes, and the queue started if commands are to run. The master
// gets its reply without waiting for the command, so the tests poll for the effect.
uint16_t StartServerOnFreePort() {
    // Another process can take the port between picking and binding it, so a failed start is tried
    // again with a new port. Port 0 tells the caller that all five attempts failed.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto port = static_cast<uint16_t>(testing::PickFreePort());
        if (StartTCPServer(port) == 1) return port;
    }
    return 0;
}

// Tests the condition before the clock, so one that already holds returns without sleeping. It
// gives up after about five seconds and answers false, leaving the caller to report the failure.
template <typename Ready>
bool PollUntil(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// slavekit's TCP server on a free loopback port with a libmodbus master
// connected to one unit; both go with the object.
class ServedMaster {
public:
    // A failed start or connect does not throw; it leaves Get() null, so a test has to check that
    // before its first request.
    explicit ServedMaster(int unit) {
        const uint16_t port = StartServerOnFreePort();
        if (port == 0) return;
        m_master = modbus_new_tcp("127.0.0.1", port);
        modbus_set_slave(m_master, unit);
        modbus_set_response_timeout(m_master, 2, 0);
        if (modbus_connect(m_master) != 0) Close();
    }
    // The master disconnects before the server stops, so the server is not stopped with this
    // connection still open.
    ~ServedMaster() {
        Close();
        StopTCPServer();
    }
    // A copy would hold the same libmodbus context and free it a second time.
    ServedMaster(const ServedMaster&) = delete;
    ServedMaster& operator=(const ServedMaster&) = delete;

    modbus_t* Get() const { return m_master; }

private:
    // Runs after a failed connect and again in the destructor; clearing the pointer makes the
    // second call do nothing.
    void Close() {
        if (!m_master) return;
        modbus_close(m_master);
        modbus_free(m_master);
        m_master = nullptr;
    }

    modbus_t* m_master = nullptr;
};

class ServerCallbacksTest : public ::testing::TestWithParam<test::WordOrder> {
protected:
    // The tree comes first because the served registers belong to its tags. Callbacks and worker
    // are ready before the master connects, so its first write already finds them.
    void SetUp() override {
        tree = test::LoadBindingProject(
            test::Project(test::DriverElement("absent", "<Device DeviceID=\"1\" Name=\"D\"/>"),
                          "<Tag ItemID=\"N\" DataType=\"4\" ModbusID=\"1\" ModbusType=\"3\" ModbusAddr=\"10\"/>"
                          "<Tag ItemID=\"F\" DataType=\"6\" ModbusID=\"1\" ModbusType=\"3\" ModbusAddr=\"20\"/>"),
            GetParam());
        callbacks.Enable();
        queue.Start();
        served = std::make_unique<ServedMaster>(1);
        master = served->Get();
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_NE(master, nullptr);
    }
    // The server goes first so that no new writes come in, then the callbacks are detached, and
    // the worker stops while the tags its commands point to still exist.
    void TearDown() override {
        served.reset();
        callbacks.Disable();
        queue.Stop();
    }

    // Takes the address as in ModbusAddr, counted from 1, while the protocol counts from 0:
    // Read(10, 2) asks for 9 and 10. A failed read gives an empty vector, which matches none of
    // the expected words.
    std::vector<uint16_t> Read(int address, int count) {
        std::vector<uint16_t> words(static_cast<size_t>(count));
        if (modbus_read_registers(master, address - 1, count, words.data()) != count) words.clear();
        return words;
    }

    // Declared first and so destroyed last, after the queue whose commands may refer to its tags.
    std::unique_ptr<CRunProjectTree> tree;
    CCommandQueue queue;
    CFrameMonitor frames;
    CServerCallbacks callbacks{queue, frames};
    std::unique_ptr<ServedMaster> served;
    modbus_t* master = nullptr;
};

// Whatever the order, the tags must end with the same numbers, 0x00010002 and -3.0, and the master
// must read back exactly the words it sent.
TEST_P(ServerCallbacksTest, MasterWritesReachMemoryTagsAndAreServedBack) {
    const bool little = GetParam().littleEndian != 0;
    const bool float2Long = GetParam().float2Long != 0;
    CRunTag& dword = tree->Variables().Tag(0);
    CRunTag& number = tree->Variables().Tag(1);

    // High half 1, low half 2, in the project's word order.
    const uint16_t dwordWords[] = {static_cast<uint16_t>(little ? 1 : 2), static_cast<uint16_t>(little ? 2 : 1)};
    ASSERT_EQ(modbus_write_registers(master, 9, 2, dwordWords), 2);
    // The reply to the write does not mean the tag has changed yet; the worker does that later, so
    // the registers are read back only after this wait.
    ASSERT_TRUE(PollUntil([&] { return dword.Snapshot().value.Get().value.dword == 0x00010002u; }));
    EXPECT_EQ(Read(10, 2), std::vector<uint16_t>(std::begin(dwordWords), std::end(dwordWords)));

    // -3 as an integer with Float2Long, else the float -3.0 (0xC0400000).
    const uint32_t bits = float2Long ? 0xFFFFFFFDu : 0xC0400000u;
    const uint16_t high = static_cast<uint16_t>(bits >> 16);
    const uint16_t low = static_cast<uint16_t>(bits);
    // For the float bits this is {0xC040, 0} with the high word first and {0, 0xC040} otherwise;
    // with Float2Long the halves are 0xFFFF and 0xFFFD.
    const uint16_t floatWords[] = {little ? high : low, little ? low : high};
    ASSERT_EQ(modbus_write_registers(master, 19, 2, floatWords), 2);
    // Comparing floats exactly is fine here, because -3 has an exact float representation.
    ASSERT_TRUE(PollUntil([&] { return number.Snapshot().value.Get().value.floatValue == -3.0f; }));
    EXPECT_EQ(Read(20, 2), std::vector<uint16_t>(std::begin(floatWords), std::end(floatWords)));

    // Four requests and four replies; a reply may be noted just after the master has it.
    EXPECT_TRUE(PollUntil([&] { return frames.ServerFrames().nextId >= 8u; }));
    const CFrameMonitor::Snapshot ring = frames.ServerFrames();
    bool sawRx = false;
    bool sawTx = false;
    for (const CFrameSlot& slot : ring.slots) {
        sawRx = sawRx || slot.prefix == "(RX) ";
        sawTx = sawTx || slot.prefix == "(TX) ";
    }
    EXPECT_TRUE(sawRx && sawTx);
}

// All four combinations of littleEndian and float2Long.
INSTANTIATE_TEST_SUITE_P(WordOrders, ServerCallbacksTest,
                         ::testing::Values(test::WordOrder{1, 0}, test::WordOrder{0, 0}, test::WordOrder{1, 1},
                                           test::WordOrder{0, 1}));

TEST(ServerCallbacks, MasterWriteToDeviceTagsReachesTheDriverThroughTheQueue) {
    test::FakePluginControl control("fakebatch");
    auto tree = test::LoadBindingProject(test::CommandProject("fakebatch"), {1, 0});
    // Forgets the calls recorded while the project was loaded.
    control.ClearCalls();
    CCommandQueue queue;
    CFrameMonitor frames;
    CServerCallbacks callbacks(queue, frames);
    callbacks.Enable();
    queue.Start();
    ServedMaster master(1);
    ASSERT_NE(master.Get(), nullptr);
    // High word first, these are the DWords 1 and 2 for the tags at 40001 and 40003. One master
    // write must reach the driver as one batch, not as two single writes.
    const uint16_t words[] = {0, 1, 0, 2};
    EXPECT_EQ(modbus_write_registers(master.Get(), 0, 4, words), 4);

    const std::vector<std::string> expected{"StartSetTag 1 40001 B1", "AddTagValue B1 40001 4:1",
                                            "AddTagValue B1 40003 4:2", "EndSetTag 10.0.0.1 B1"};
    const auto batchCalls = [&] { return control.CallsStartingWith({"StartSetTag", "AddTagValue", "EndSetTag"}); };
    // Waits only for the number of calls; the comparison after it checks their content and order.
    EXPECT_TRUE(PollUntil([&] { return batchCalls().size() >= expected.size(); }));
    EXPECT_EQ(batchCalls(), expected);
    queue.Stop();
}

// Calls the callbacks directly, without a server, so the counts can be checked at once.
TEST(ServerCallbacks, IgnoresWritesWithoutUnitAndUnknownDirections) {
    CCommandQueue queue;
    CFrameMonitor frames;
    CServerCallbacks callbacks(queue, frames);
    const uint16_t value = 1;
    const uint8_t frame[] = {1, 2, 3};
    callbacks.OnServerWrite(nullptr, SLAVEKIT_AREA_HOLDING_REGISTERS, 0, &value, 1);
    callbacks.OnServerFrame(2, frame, 3);
    callbacks.OnServerFrame(-1, frame, 3);
    EXPECT_EQ(queue.WaitingCount(), 0u);
    EXPECT_EQ(frames.ServerFrames().nextId, 0u);

    // The handle is made up and must never be used as a unit. That holds because the queue is not
    // started and the command is dropped at the end.
    callbacks.OnServerWrite(reinterpret_cast<SlaveDeviceHandle>(0x10), SLAVEKIT_AREA_HOLDING_REGISTERS, 0, &value, 1);
    callbacks.OnServerFrame(SLAVEKIT_FRAME_RECEIVED, frame, 3);
    callbacks.OnServerFrame(SLAVEKIT_FRAME_SENT, frame, 3);
    EXPECT_EQ(queue.WaitingCount(), 1u);
    const CFrameMonitor::Snapshot ring = frames.ServerFrames();
    // Fatal, because the slots read next exist only if both frames were noted.
    ASSERT_EQ(ring.nextId, 2u);
    EXPECT_EQ(ring.slots[0].prefix, "(RX) ");
    EXPECT_EQ(ring.slots[1].prefix, "(TX) ");
    queue.DropRuntimeCommands();
}

TEST(ServerCallbacks, OnlyTheEnabledInstanceIsReached) {
    CCommandQueue firstQueue;
    CCommandQueue secondQueue;
    CFrameMonitor frames;
    // Held by pointer so that it can be destroyed while the second instance stays enabled.
    auto first = std::make_unique<CServerCallbacks>(firstQueue, frames);
    CServerCallbacks second(secondQueue, frames);
    first->Enable();
    second.Enable();
    first.reset();  // not the enabled one: leaves the callbacks to the second

    // No project is loaded here, so the unit the master addresses is added to slavekit directly.
    SlaveDeviceHandle unit = AddModbusDevice(9);
    auto served = std::make_unique<ServedMaster>(9);
    modbus_t* master = served->Get();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(modbus_write_register(master, 0, 5), 1);
    // Neither queue is started, so a command stays waiting and its count shows which instance was
    // called.
    EXPECT_TRUE(PollUntil([&] { return secondQueue.WaitingCount() == 1; }));

    // The server goes on answering the master, but the write no longer becomes a command.
    second.Disable();
    EXPECT_EQ(modbus_write_register(master, 0, 6), 1);
    EXPECT_EQ(secondQueue.WaitingCount(), 1u);
    EXPECT_EQ(firstQueue.WaitingCount(), 0u);

    // The server stops before the waiting commands are dropped, and the unit they refer to is
    // removed last.
    served.reset();
    secondQueue.DropRuntimeCommands();
    RemoveModbusDevice(unit);
}

}  // namespace
}  // namespace velmora
