// Read and Write through the tool's client against the real runtime: device
// values polled from a libmodbus server, memory tags a libmodbus master
// writes, and writes that reach the device.
#include "client_runtime.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using client::CallRead;
using client::CallWrite;
using client::CReadResponse;
using client::CWriteResponse;
using client::SoapResult;

TEST_F(ClientRunTimeTest, ReadShowsDeviceAndMemoryValuesWithQualitiesAndFollowsChanges) {
    // Right after the start the first poll may still be under way, so the test waits for good
    // values before it makes the one read whose items are checked.
    ASSERT_TRUE(WaitForValue(kDeviceTag, "123")) << m_runtime.Output();
    ASSERT_TRUE(WaitForValue(kStatusTag, "1"));

    CReadResponse response;
    // The unknown name stands between known ones on purpose: the call as a whole still succeeds,
    // the error stays with its own item, and the items after it keep their places.
    ASSERT_EQ(CallRead(Call(), client::TagValuesRequest({kDeviceTag, "Nowhere", "Mem", kStatusTag}), response),
              SoapResult::kOk);
    EXPECT_EQ(response.header.serverState, client::kServerRunning);
    ASSERT_EQ(response.items.size(), 4u);
    EXPECT_EQ(response.items[0].itemName, kDeviceTag);
    EXPECT_EQ(response.items[0].valueType, "xsd:unsignedShort");
    EXPECT_FALSE(response.items[0].timestamp.empty()) << "the tool asks for item times";
    EXPECT_EQ(response.items[1].itemName, "Nowhere");
    EXPECT_EQ(response.items[1].resultId, "E_UNKNOWNITEMNAME");
    EXPECT_EQ(response.items[1].quality, client::kQualityBad);
    EXPECT_EQ(response.items[2].itemName, "Mem");
    EXPECT_EQ(response.items[2].valueType, "xsd:unsignedShort");
    EXPECT_EQ(response.items[3].value, "1") << "the device's status tag";

    // The two changes come from opposite sides: the first is picked up when the driver polls the
    // device, the second is written by a master into the runtime's own Modbus server.
    m_device->SetHolding(0, 456);
    EXPECT_TRUE(WaitForValue(kDeviceTag, "456"));
    CModbusMaster master(m_serverPort);
    ASSERT_TRUE(master.Connect());
    ASSERT_TRUE(master.WriteRegister(kMemModbusAddr, 77));
    EXPECT_TRUE(WaitForValue("Mem", "77"));
}

TEST_F(ClientRunTimeTest, ReadOfManyItemsFitsTheCapacityPerItem) {
    std::vector<std::string> names;
    // Even places ask for Level and odd ones for the device tag, 60 times each. Repeated names
    // must not be merged: the reply needs 120 items in the order asked.
    for (int i = 0; i < 120; ++i) names.push_back(i % 2 ? kDeviceTag : "Level");
    CReadResponse response;
    ASSERT_EQ(CallRead(Call(), client::TagValuesRequest(names), response), SoapResult::kOk);
    ASSERT_EQ(response.items.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(response.items[i].itemName, names[i]);
}

TEST_F(ClientRunTimeTest, WriteReachesTheDeviceAndItsReplyTellsWhichItemsWereTaken) {
    ASSERT_TRUE(WaitForValue(kDeviceTag, "123")) << m_runtime.Output();
    struct Case {
        const char* name;
        const char* value;
        const char* resultId;
    };
    // The cases share one runtime and run in order. The refused text "seven" goes to the tag that
    // has just been given 777, and the checks after the loop still look for 777.
    const Case cases[] = {
        {kDeviceTag, "777", ""},
        {"Mem", "9", ""},
        {"Nowhere", "1", "E_UNKNOWNITEMNAME"},
        {kDeviceTag, "seven", "E_BADTYPE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        CWriteResponse response;
        // A refused item does not fail the call: the result is kOk in all four cases and the
        // refusal shows just in the item's result id.
        ASSERT_EQ(CallWrite(Call(), client::TagWriteRequest(c.name, c.value), response), SoapResult::kOk);
        ASSERT_EQ(response.items.size(), 1u);
        EXPECT_EQ(response.items[0].itemName, c.name);
        EXPECT_EQ(response.items[0].resultId, c.resultId);
    }
    // The reply tells that the write was taken, not that it has arrived, so the device's register
    // is polled. Reading the tag afterwards shows that the runtime also reports the new value.
    EXPECT_TRUE(WaitUntil([&] { return m_device->Holding(0) == 777; }, 10s)) << "the device received the write";
    EXPECT_TRUE(WaitForValue(kDeviceTag, "777"));
    EXPECT_TRUE(WaitForValue("Mem", "9"));
}

}  // namespace
}  // namespace velmora::testing
