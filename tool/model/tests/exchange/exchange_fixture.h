#pragma once
// Two devices whose driver defines the register kinds 0X (coils) and 4X
// (holding registers), the internal-variable device, a registry for them all
// and a folder for the files of one test.
#include <gtest/gtest.h>

#include "fake_tag_target.h"
#include "support/event_capture.h"
#include "support/temp_folder.h"

namespace velmora::tool::testing {

class ExchangeFixture : public ::testing::Test {
protected:
    ExchangeFixture() {
        for (FakeTagTarget* device : {&source, &target}) {
            device->owner.registers = {{"Coils", 1, 1, 0, "0X"}, {"Holding registers", 0, 1, 4, "4X"}};
        }
    }

    // A Boolean from register 0X address 12 on coil 3.
    CTagItem& AddValve() {
        CTagItem& valve = source.Add("Valve", kModbusCoils, 3, 0, "12");
        valve.RegisterName = "0X";
        valve.Description = "Inlet valve";
        return valve;
    }
    // A scaled Float from register 4X address 40001 on holding registers 40-41.
    CTagItem& AddFlow() {
        CTagItem& flow = source.Add("Flow", kModbusHoldingRegisters, 40, 4, "40001");
        flow.RegisterName = "4X";
        flow.DataType = kTypeFloat;
        flow.Description = "Main flow";
        flow.EnableScaling = 1;
        return flow;
    }

    TempFolder dir;
    EventCapture events;
    CModbusRegistry registry;
    FakeTagTarget source{registry, "D1.C1.Dev1.", 1};
    FakeTagTarget target{registry, "D1.C1.Dev2.", 2};
    FakeTagTarget variables{registry};
};

}  // namespace velmora::tool::testing
