// Memory tags served to a Modbus master by the real program, in both word
// orders and with or without Float2Long. A script sets known values (their
// registers show the serving order) and checks the values a master wrote
// (which shows the reading order); single and partial writes to 32-bit tags
// merge with the half they leave.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gateway_under_test.h"
#include "support/libmodbus_peer.h"
#include "support/modbus_master.h"
#include "support/runtime_process.h"

namespace velmora::testing {
namespace {

struct WordOrderCase {
    int littleEndian;
    int float2Long;
};

const auto kWordOrders =
    ::testing::Values(WordOrderCase{1, 0}, WordOrderCase{0, 0}, WordOrderCase{1, 1}, WordOrderCase{0, 1});

std::string CaseName(const ::testing::TestParamInfo<WordOrderCase>& info) {
    return "LittleEndian" + std::to_string(info.param.littleEndian) + "Float2Long" +
           std::to_string(info.param.float2Long);
}

// The gateway in the case's word order, serving the given memory tags, with a
// master connected to its Modbus server.
class WordOrderGatewayTest : public ::testing::TestWithParam<WordOrderCase> {
protected:
    void StartGateway(const std::string& memoryTags, const std::string& script = "") {
        ASSERT_TRUE(device.Start());
        GatewayProjectText project;
        project.serverPort = PickFreePort();
        project.devicePort = device.Port();
        project.rootAttributes = "LittleEndian=\"" + std::to_string(GetParam().littleEndian) + "\" Float2Long=\"" +
                                 std::to_string(GetParam().float2Long) + "\"";
        project.memoryTags = memoryTags;
        project.script = script;
        runtime.WriteProject(project.Xml());
        ASSERT_TRUE(runtime.Start()) << runtime.Output();
        modbus = std::make_unique<CModbusMaster>(project.serverPort);
        ASSERT_TRUE(modbus->Connect()) << runtime.Output();
    }

    const bool littleEndian = GetParam().littleEndian != 0;
    drivers::testing::CLibmodbusTcpServer device;
    CRunTimeProcess runtime;
    std::unique_ptr<CModbusMaster> modbus;
};

class MemoryTagsServed : public WordOrderGatewayTest {};

TEST_P(MemoryTagsServed, InTheProjectsWordOrder) {
    const WordOrderCase order = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartGateway(
        MemoryTag("Dw", 4, 10) + MemoryTag("Fl", 6, 20) + MemoryTag("Db", 7, 30) + MemoryTag("InDw", 4, 40) +
            MemoryTag("InFl", 6, 44) + MemoryTag("Ok", 2, 60),
        "SetTagValue(\"Dw\", \"65538\"); SetTagValue(\"Fl\", \"-3.9\"); SetTagValue(\"Db\", \"1.5\");"
        "if (Number(ReadFromTag(\"InDw\")) == 65538) { if (Number(ReadFromTag(\"InFl\")) == 7) {"
        " SetTagValue(\"Ok\", \"1\"); } }"));
    CModbusMaster& master = *modbus;

    // Served by the script's values.
    const uint32_t floatWords = order.float2Long ? static_cast<uint32_t>(-3) : std::bit_cast<uint32_t>(-3.9f);
    EXPECT_TRUE(master.WaitForRegisters(10, ServedWords(0x00010002, 2, littleEndian))) << runtime.Output();
    EXPECT_TRUE(master.WaitForRegisters(20, ServedWords(floatWords, 2, littleEndian)));
    EXPECT_TRUE(master.WaitForRegisters(30, ServedWords(std::bit_cast<uint64_t>(1.5), 4, littleEndian)));

    // Written by the master, read by the script.
    const uint32_t seven = order.float2Long ? 7u : std::bit_cast<uint32_t>(7.0f);
    ASSERT_TRUE(master.WriteRegisters(40, ServedWords(65538, 2, littleEndian)));
    ASSERT_TRUE(master.WriteRegisters(44, ServedWords(seven, 2, littleEndian)));
    EXPECT_TRUE(master.WaitForRegisters(60, {1})) << runtime.Output();
    EXPECT_EQ(master.ReadRegisters(40, 2), ServedWords(65538, 2, littleEndian));  // the written tag serves its value back
}

INSTANTIATE_TEST_SUITE_P(WordOrders, MemoryTagsServed, kWordOrders, CaseName);

// A 32-bit memory tag and the values a master writes into it whole, then half
// by half. With Float2Long the Float tag's registers hold integers.
struct HalvesTag {
    const char* name;
    int dataType;
    int modbusAddr;
    uint32_t first;   // written whole
    uint32_t second;  // written by two single-register writes
};

std::vector<HalvesTag> HalvesTags(bool float2Long) {
    const uint32_t floatFirst = float2Long ? 21u : std::bit_cast<uint32_t>(1.1f);
    const uint32_t floatSecond = float2Long ? static_cast<uint32_t>(-3) : std::bit_cast<uint32_t>(-3.3f);
    return {{"Fl", 6, 11, floatFirst, floatSecond},
            {"Dw", 4, 21, 0x00010002u, 0x00030004u},
            {"Lo", 5, 31, static_cast<uint32_t>(-2), 0x00050006u}};
}

class MemoryTagHalvesWritten : public WordOrderGatewayTest {};

TEST_P(MemoryTagHalvesWritten, SingleAndPartialWritesMergeWithTheOtherHalf) {
    const std::vector<HalvesTag> tags = HalvesTags(GetParam().float2Long != 0);
    std::string memoryTags;
    for (const HalvesTag& tag : tags) memoryTags += MemoryTag(tag.name, tag.dataType, tag.modbusAddr);
    ASSERT_NO_FATAL_FAILURE(StartGateway(memoryTags));
    CModbusMaster& master = *modbus;

    for (const HalvesTag& tag : tags) {
        SCOPED_TRACE(tag.name);
        const int at = tag.modbusAddr;
        ASSERT_TRUE(master.WriteRegisters(at, ServedWords(tag.first, 2, littleEndian)));
        ASSERT_TRUE(master.WaitForRegisters(at, ServedWords(tag.first, 2, littleEndian))) << runtime.Output();

        // Function 6 to each register of the tag in turn.
        const std::vector<uint16_t> first = ServedWords(tag.first, 2, littleEndian);
        std::vector<uint16_t> words = ServedWords(tag.second, 2, littleEndian);
        ASSERT_TRUE(master.WriteRegister(at, words[0]));
        ASSERT_TRUE(master.WaitForRegisters(at, {words[0], first[1]})) << runtime.Output();
        ASSERT_TRUE(master.WriteRegister(at + 1, words[1]));
        EXPECT_TRUE(master.WaitForRegisters(at, words));

        // Function 16 covering the register before the tag and its first half,
        // then its second half and the register behind it.
        words[0] = first[0];
        ASSERT_TRUE(master.WriteRegisters(at - 1, {0x7777, words[0]}));
        EXPECT_TRUE(master.WaitForRegisters(at, words));
        ASSERT_TRUE(master.WriteRegisters(at + 1, {first[1], 0x7777}));
        EXPECT_TRUE(master.WaitForRegisters(at, first));
    }
}

INSTANTIATE_TEST_SUITE_P(WordOrders, MemoryTagHalvesWritten, kWordOrders, CaseName);

}  // namespace
}  // namespace velmora::testing
