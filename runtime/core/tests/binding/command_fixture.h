#pragma once
// The project of the command tests: a driver P on a fake plug-in with device D1
// (DeviceID 1, station 1) holding DWord tags at registers 1 and 3 and a Word
// tag at 5, device D2 (DeviceID 2, station 2) holding a Word tag at 5, and a
// Float memory tag M served at register 20 of unit 1.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "binding_project.h"
#include "command/command_queue.h"
#include "project/run_device.h"

namespace velmora::test {

inline std::string CommandProject(const std::string& plugin, const std::string& d1Attributes = "") {
    const std::string d1 =
        "<Device DeviceID=\"1\" StationID=\"1\" Name=\"D1\" " + d1Attributes +
        "><Tags>"
        "<Tag ItemID=\"A\" RegisterID=\"3\" Address=\"40001\" DataType=\"4\" ModbusType=\"3\" ModbusAddr=\"1\"/>"
        "<Tag ItemID=\"B\" RegisterID=\"3\" Address=\"40003\" DataType=\"4\" ModbusType=\"3\" ModbusAddr=\"3\"/>"
        "<Tag ItemID=\"W\" RegisterID=\"3\" Address=\"40005\" DataType=\"2\" ModbusType=\"3\" ModbusAddr=\"5\"/>"
        "</Tags></Device>";
    const std::string d2 =
        "<Device DeviceID=\"2\" StationID=\"2\" Name=\"D2\"><Tags>"
        "<Tag ItemID=\"C\" RegisterID=\"3\" Address=\"40005\" DataType=\"2\" ModbusType=\"3\" ModbusAddr=\"5\"/>"
        "</Tags></Device>";
    return Project(DriverElement(plugin, d1 + d2),
                   "<Tag ItemID=\"M\" DataType=\"6\" ModbusID=\"1\" ModbusType=\"3\" ModbusAddr=\"20\"/>");
}

class CommandTest : public ::testing::Test {
protected:
    void Load(const std::string& plugin, const std::string& d1Attributes = "", WordOrder order = {1, 0}) {
        LoadXml(plugin, CommandProject(plugin, d1Attributes), order);
    }
    // Another project on the plug-in; its first device is D1.
    void LoadXml(const std::string& plugin, const std::string& xml, WordOrder order = {1, 0}) {
        control = std::make_unique<FakePluginControl>(plugin);
        ASSERT_TRUE(control->IsLoaded());
        tree = LoadBindingProject(xml, order);
        control->ClearCalls();
    }
    void TearDown() override {
        queue.Stop();
        if (control) control->HoldWrites(false);
    }

    CRunDevice& D1() { return tree->Driver(0).Channel(0).Device(0); }
    CRunDevice& D2() { return tree->Driver(0).Channel(0).Device(1); }
    SlaveDeviceHandle Unit1() { return D1().Unit(); }

    // The write calls the device side saw.
    std::vector<std::string> Writes() const {
        return control->CallsStartingWith({"StartSetTag", "AddTagValue", "EndSetTag", "SetTagValue"});
    }
    // Polls until `count` write calls were recorded, at most five seconds.
    bool WaitForWrites(size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Writes().size() < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::unique_ptr<FakePluginControl> control;
    std::unique_ptr<CRunProjectTree> tree;
    CCommandQueue queue;
};

}  // namespace velmora::test
