// The C exports of the library (placeholders until the servers land).
#include "slavekit/slavekit.h"

extern "C" {

SlaveDeviceHandle AddModbusDevice(int) { return nullptr; }
int RemoveModbusDevice(SlaveDeviceHandle) { return 0; }
int DefineDataBlock(SlaveDeviceHandle, uint16_t, uint16_t) { return 0; }
int SetModbusValue(SlaveDeviceHandle, uint16_t, uint16_t, uint16_t) { return 0; }
int GetModbusValue(SlaveDeviceHandle, uint16_t, uint16_t) { return 0; }
int SetTagHandle(SlaveDeviceHandle, uint16_t, uint16_t, SlaveTagHandle) { return 0; }
SlaveTagHandle GetTagHandle(SlaveDeviceHandle, uint16_t, uint16_t) { return 0; }
int ResetModbusValue(void) { return 1; }
int EnableModbusNotify(ModbusReadNotifyProc callback) { return callback ? 1 : 0; }
int EnableWriteNotifyEx(ModbusWriteNotifyProc callback) { return callback ? 1 : 0; }
int EnableMessageNotify(ModbusMessageNotifyProc callback) { return callback ? 1 : 0; }
int EnableErrorReporter(SlaveKitErrorReporterProc callback) { return callback ? 1 : 0; }
int StartTCPServer(uint16_t) { return 0; }
int StopTCPServer(void) { return 1; }
int StartRTUServer1(const char*, uint32_t, int, int, int) { return 0; }
int StartRTUServer2(const char*, uint32_t, int, int, int) { return 0; }
int StartRTUServer3(const char*, uint32_t, int, int, int) { return 0; }
int StartRTUServer4(const char*, uint32_t, int, int, int) { return 0; }
int StopRTUServer1(void) { return 1; }
int StopRTUServer2(void) { return 1; }
int StopRTUServer3(void) { return 1; }
int StopRTUServer4(void) { return 1; }

}
