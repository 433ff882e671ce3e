// The C exports of the library.
#include <mutex>

#include "slave_app.h"
#include "slavekit/slavekit.h"

using slavekit::App;
using slavekit::CDataCell;
using slavekit::CSlaveDevice;

namespace {

// Runs an action on a known device's cell under the library lock; 0 when the
// device, area or address is refused.
template <typename Action>
auto WithCell(SlaveDeviceHandle device, uint16_t area, uint16_t address, Action action)
    -> decltype(action(std::declval<CDataCell&>())) {
    // The lock is held through the action, so the device cannot be removed nor its block redefined
    // by another export while the cell is in use. The action must therefore not take the lock
    // again, since a shared_mutex is not recursive.
    auto& devices = App().devices;
    std::lock_guard lock(devices.Lock());
    CSlaveDevice* known = devices.Known(device);
    CDataCell* cell = known ? known->Cell(area, address) : nullptr;
    if (!cell) return 0;
    return action(*cell);
}

// The release store pairs with the acquire load made before a callback is called. Null switches
// the notification off and returns 0, which here means off rather than failed.
template <typename Proc>
int Enable(std::atomic<Proc>& slot, Proc callback) {
    slot.store(callback, std::memory_order_release);
    return callback ? 1 : 0;
}

// The index runs from 0 to 3 and is not checked here; the exports below pass constants.
int StartRtu(int index, const char* portName, uint32_t baudRate, int dataBits, int stopBits, int parity) {
    return App().rtuServers[index]->Start(portName, {baudRate, dataBits, stopBits, parity}) ? 1 : 0;
}

int StopRtu(int index) {
    App().rtuServers[index]->Stop();
    return 1;
}

}  // namespace

extern "C" {

// The cast keeps the low 8 bits, so the unit always fits the 256 slots of the unit table: 257
// selects unit 1. Adding a unit that exists returns the handle it already has.
SlaveDeviceHandle AddModbusDevice(int unitId) {
    auto& devices = App().devices;
    std::lock_guard lock(devices.Lock());
    return devices.Add(static_cast<uint8_t>(unitId));
}

// The handle is looked up by comparing pointers, so null or an unknown handle returns 0. On
// success the device is destroyed and its handle must not be used again.
int RemoveModbusDevice(SlaveDeviceHandle device) {
    auto& devices = App().devices;
    std::lock_guard lock(devices.Lock());
    return devices.Remove(device) ? 1 : 0;
}

int DefineDataBlock(SlaveDeviceHandle device, uint16_t area, uint16_t count) {
    auto& devices = App().devices;
    std::lock_guard lock(devices.Lock());
    CSlaveDevice* known = devices.Known(device);
    // The area is checked here, before DefineBlock, whose outcome is not reported to the caller.
    if (!known || !slavekit::IsValidArea(area)) return 0;
    known->DefineBlock(area, count);
    return 1;
}

int SetModbusValue(SlaveDeviceHandle device, uint16_t area, uint16_t address, uint16_t value) {
    return WithCell(device, area, address, [value](CDataCell& cell) {
        cell.value = value;
        return 1;
    });
}

// The result is 0 to 65535. A refused device, area or address also gives 0, the same as a cell
// that holds 0.
int GetModbusValue(SlaveDeviceHandle device, uint16_t area, uint16_t address) {
    return WithCell(device, area, address, [](CDataCell& cell) { return static_cast<int>(cell.value); });
}

int SetTagHandle(SlaveDeviceHandle device, uint16_t area, uint16_t address, SlaveTagHandle handle) {
    return WithCell(device, area, address, [handle](CDataCell& cell) {
        cell.handle = handle;
        return 1;
    });
}

// The refusal value 0 takes the action's return type, here that of the tag handle.
SlaveTagHandle GetTagHandle(SlaveDeviceHandle device, uint16_t area, uint16_t address) {
    return WithCell(device, area, address, [](CDataCell& cell) { return cell.handle; });
}

int ResetModbusValue(void) {
    auto& devices = App().devices;
    std::lock_guard lock(devices.Lock());
    devices.ResetAll();
    return 1;
}

int EnableModbusNotify(ModbusReadNotifyProc callback) { return Enable(App().callbacks.read, callback); }
int EnableWriteNotifyEx(ModbusWriteNotifyProc callback) { return Enable(App().callbacks.write, callback); }
int EnableMessageNotify(ModbusMessageNotifyProc callback) { return Enable(App().callbacks.message, callback); }
int EnableErrorReporter(SlaveKitErrorReporterProc callback) { return Enable(App().callbacks.error, callback); }

int StartTCPServer(uint16_t port) { return App().tcpServer.Start(port) ? 1 : 0; }

int StopTCPServer(void) {
    App().tcpServer.Stop();
    return 1;
}

int SetMaxTCPConnections(int count) {
    // At least one connection must be allowed. The check comes before the cast, which would turn
    // -1 into a huge limit.
    if (count < 1) return 0;
    App().tcpServer.SetMaxConnections(static_cast<size_t>(count));
    return 1;
}

int SetMaxTCPConnectionsPerAddress(int count) {
    // Unlike the total above, 0 is accepted here and passed on to the server.
    if (count < 0) return 0;
    App().tcpServer.SetMaxPerAddress(static_cast<size_t>(count));
    return 1;
}

int StartRTUServer1(const char* portName, uint32_t baudRate, int dataBits, int stopBits, int parity) {
    // The exports count ports from 1, the server array from 0.
    return StartRtu(0, portName, baudRate, dataBits, stopBits, parity);
}
int StartRTUServer2(const char* portName, uint32_t baudRate, int dataBits, int stopBits, int parity) {
    return StartRtu(1, portName, baudRate, dataBits, stopBits, parity);
}
int StartRTUServer3(const char* portName, uint32_t baudRate, int dataBits, int stopBits, int parity) {
    return StartRtu(2, portName, baudRate, dataBits, stopBits, parity);
}
int StartRTUServer4(const char* portName, uint32_t baudRate, int dataBits, int stopBits, int parity) {
    return StartRtu(3, portName, baudRate, dataBits, stopBits, parity);
}
// The stop exports return 1 whether or not the server was running.
int StopRTUServer1(void) { return StopRtu(0); }
int StopRTUServer2(void) { return StopRtu(1); }
int StopRTUServer3(void) { return StopRtu(2); }
int StopRTUServer4(void) { return StopRtu(3); }

}
