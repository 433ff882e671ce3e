#ifndef SLAVEKIT_SLAVEKIT_H
#define SLAVEKIT_SLAVEKIT_H
/*
 * slavekit: makes its host a Modbus slave.
 *
 * The host creates unit devices (one per unit identifier), each with four areas
 * of cells (0 coils, 1 discrete inputs, 2 input registers, 3 holding registers),
 * fills the cells and attaches opaque tag handles to them, then starts one Modbus
 * TCP server and up to four Modbus RTU servers. The servers answer reads from the
 * cells and never store a write: every write goes to the write callback and the
 * host decides what to keep with SetModbusValue.
 *
 * Export addresses count from 1; addresses passed to callbacks count from 0 as
 * sent on the wire. Callbacks run on server threads, outside the library lock,
 * so a callback may call any export. Data handed to a callback lives only during
 * the call.
 */
#include <stdint.h>

#if defined(SLAVEKIT_BUILDING)
#define SLAVEKIT_API __attribute__((visibility("default")))
#else
#define SLAVEKIT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A unit device, as returned by AddModbusDevice. */
typedef void* SlaveDeviceHandle;
/* An opaque host value attached to a cell; 0 means none. */
typedef uintptr_t SlaveTagHandle;

/* Area numbers. */
enum {
    SLAVEKIT_AREA_COILS = 0,
    SLAVEKIT_AREA_DISCRETE_INPUTS = 1,
    SLAVEKIT_AREA_INPUT_REGISTERS = 2,
    SLAVEKIT_AREA_HOLDING_REGISTERS = 3
};

/* Message directions. */
enum { SLAVEKIT_FRAME_SENT = 0, SLAVEKIT_FRAME_RECEIVED = 1 };

/* An answered read (function codes 1-4): area 0-3, start from 0, quantity. */
typedef void (*ModbusReadNotifyProc)(SlaveDeviceHandle device, int area, int start, int count);
/* An accepted write (codes 5, 6, 15, 16, 22): area 0 or 3, start from 0, the
 * written values in address order (a coil is 0 or 1). */
typedef void (*ModbusWriteNotifyProc)(SlaveDeviceHandle device, int area, int start,
                                      const uint16_t* values, int count);
/* Every frame received (direction 1) or sent (direction 0). */
typedef void (*ModbusMessageNotifyProc)(int direction, const uint8_t* bytes, int length);
/* Error texts for the host to show, e.g. "Error: Could not open the RS232 port!". */
typedef void (*SlaveKitErrorReporterProc)(const char* text);

/* The device of that unit identifier (low byte counts); a new one with four
 * blocks of 10000 zero cells when none exists. */
SLAVEKIT_API SlaveDeviceHandle AddModbusDevice(int unitId);
/* 1 after removing and deleting the device; 0 for null or an unknown handle. */
SLAVEKIT_API int RemoveModbusDevice(SlaveDeviceHandle device);
/* 1 after replacing the block of the area by count new zero cells. */
SLAVEKIT_API int DefineDataBlock(SlaveDeviceHandle device, uint16_t area, uint16_t count);

/* Cell access, address from 1. 0 for an unknown device, address 0, an area
 * outside 0-3 or an address beyond the block. */
SLAVEKIT_API int SetModbusValue(SlaveDeviceHandle device, uint16_t area, uint16_t address,
                                uint16_t value);
SLAVEKIT_API int GetModbusValue(SlaveDeviceHandle device, uint16_t area, uint16_t address);
SLAVEKIT_API int SetTagHandle(SlaveDeviceHandle device, uint16_t area, uint16_t address,
                              SlaveTagHandle handle);
SLAVEKIT_API SlaveTagHandle GetTagHandle(SlaveDeviceHandle device, uint16_t area,
                                         uint16_t address);
/* Clears value and handle of every cell of every device; 1. */
SLAVEKIT_API int ResetModbusValue(void);

/* 1 when a callback was given, 0 for null (which disables it). */
SLAVEKIT_API int EnableModbusNotify(ModbusReadNotifyProc callback);
SLAVEKIT_API int EnableWriteNotifyEx(ModbusWriteNotifyProc callback);
SLAVEKIT_API int EnableMessageNotify(ModbusMessageNotifyProc callback);
/* Errors go to the reporter; without one they are written to stderr. */
SLAVEKIT_API int EnableErrorReporter(SlaveKitErrorReporterProc callback);

/* 1 when listening on the port; 0 when already running or the port cannot be used. */
SLAVEKIT_API int StartTCPServer(uint16_t port);
SLAVEKIT_API int StopTCPServer(void);
/* The most Modbus TCP connections served at once (default 256), taken by the
 * next StartTCPServer. A connection beyond it takes the place of one of the
 * client address that holds the most connections: one that has never sent a
 * request, else the one quiet longest. 1 when stored; 0 for a count below 1. */
SLAVEKIT_API int SetMaxTCPConnections(int count);
/* The most connections of one client address, taken by the next
 * StartTCPServer; 0 (the default) gives half of the connection cap. One more
 * from the address takes the place of that address's own quietest connection.
 * Closed connections are told to the error reporter once a minute per address
 * at most, with their count. 1 when stored; 0 for a negative count. */
SLAVEKIT_API int SetMaxTCPConnectionsPerAddress(int count);

/* Port name "COM%d:", "\\.\COM%d" or an absolute device path; stop bits 0 one,
 * 1 one and a half, 2 two; parity 0 none, 1 odd, 2 even. 1 when running. */
SLAVEKIT_API int StartRTUServer1(const char* portName, uint32_t baudRate, int dataBits,
                                 int stopBits, int parity);
SLAVEKIT_API int StartRTUServer2(const char* portName, uint32_t baudRate, int dataBits,
                                 int stopBits, int parity);
SLAVEKIT_API int StartRTUServer3(const char* portName, uint32_t baudRate, int dataBits,
                                 int stopBits, int parity);
SLAVEKIT_API int StartRTUServer4(const char* portName, uint32_t baudRate, int dataBits,
                                 int stopBits, int parity);
SLAVEKIT_API int StopRTUServer1(void);
SLAVEKIT_API int StopRTUServer2(void);
SLAVEKIT_API int StopRTUServer3(void);
SLAVEKIT_API int StopRTUServer4(void);

#ifdef __cplusplus
}
#endif

#endif /* SLAVEKIT_SLAVEKIT_H */
