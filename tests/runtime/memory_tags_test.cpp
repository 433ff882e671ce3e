// Memory tags served to a Modbus master by the real program, in both word
// orders and with or without Float2Long. A script sets known values (their
// registers show the serving order) and checks the values a master wrote
// (which shows the reading order).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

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

std::string CaseName(const ::testing::TestParamInfo<WordOrderCase>& info) {
    return "LittleEndian" + std::to_string(info.param.littleEndian) + "Float2Long" +
           std::to_string(info.param.float2Long);
}

class MemoryTagsServed : public ::testing::TestWithParam<WordOrderCase> {};

TEST_P(MemoryTagsServed, InTheProjectsWordOrder) {
    const WordOrderCase order = GetParam();
    const bool littleEndian = order.littleEndian != 0;
    drivers::testing::CLibmodbusTcpServer device;
    ASSERT_TRUE(device.Start());

    GatewayProjectText project;
    project.serverPort = PickFreePort();
    project.devicePort = device.Port();
    project.rootAttributes = "LittleEndian=\"" + std::to_string(order.littleEndian) + "\" Float2Long=\"" +
                             std::to_string(order.float2Long) + "\"";
    project.memoryTags = MemoryTag("Dw", 4, 10) + MemoryTag("Fl", 6, 20) + MemoryTag("Db", 7, 30) +
                         MemoryTag("InDw", 4, 40) + MemoryTag("InFl", 6, 44) + MemoryTag("Ok", 2, 60);
    project.script =
        "SetTagValue(\"Dw\", \"65538\"); SetTagValue(\"Fl\", \"-3.9\"); SetTagValue(\"Db\", \"1.5\");"
        "if (Number(ReadFromTag(\"InDw\")) == 65538) { if (Number(ReadFromTag(\"InFl\")) == 7) {"
        " SetTagValue(\"Ok\", \"1\"); } }";
    CRunTimeProcess runtime;
    runtime.WriteProject(project.Xml());
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    CModbusMaster master(project.serverPort);
    ASSERT_TRUE(master.Connect()) << runtime.Output();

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

INSTANTIATE_TEST_SUITE_P(WordOrders, MemoryTagsServed,
                         ::testing::Values(WordOrderCase{1, 0}, WordOrderCase{0, 0}, WordOrderCase{1, 1},
                                           WordOrderCase{0, 1}),
                         CaseName);

}  // namespace
}  // namespace velmora::testing
