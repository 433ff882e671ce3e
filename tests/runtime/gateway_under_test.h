#pragma once
// The gateway as the end-to-end tests run it: a project with one netmbap
// driver P, channel C, device D (unit 1, station 1 unless set) polling a libmodbus server
// the test runs, the device's status tag, memory tags served by unit 1 and one
// cyclic script.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/modbus_master.h"
#include "support/runtime_process.h"

namespace velmora::testing {

// Holding-register device tag reading register `address` (from 1) of the
// polled server, served at `modbusAddr` of unit 1.
std::string DeviceTag(const std::string& name, int dataType, int address, int modbusAddr);
// Memory tag served in holding register `modbusAddr` of unit 1.
std::string MemoryTag(const std::string& name, int dataType, int modbusAddr);

struct GatewayProjectText {
    int serverPort = 0;  // the gateway's Modbus TCP server, picked by the test
    int devicePort = 0;  // the libmodbus server that device D is
    std::string stationId = "1";  // the unit the gateway asks device D as
    int pollingTime = 100;        // ms
    int timeOut = 300;            // ms, of channel C
    std::string deviceAttributes;  // more attributes of device D
    std::string rootAttributes;
    std::string deviceTags;
    std::string memoryTags;
    std::string script;  // JavaScript run every 100 ms; no "&" or "<" in it

    std::string Xml() const;
};

// Writes the project, starts the program and connects the master; success once
// the master reads device D's status input as good.
::testing::AssertionResult StartWithGoodDevice(CRunTimeProcess& runtime, CModbusMaster& master,
                                               const GatewayProjectText& project);

// 16-bit registers of a value, in the order the project's LittleEndian serves
// them: most significant first when set, least significant first otherwise.
std::vector<uint16_t> ServedWords(uint64_t value, int count, bool littleEndian);

}  // namespace velmora::testing
