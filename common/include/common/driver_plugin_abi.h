#pragma once
// The C interface between the runtime and a driver plug-in: the callbacks a
// plug-in reports through and the function types of its entry points, which
// the runtime resolves by name. Handles are the plug-in's own objects and
// pointer-sized; 0 means none everywhere.
#include <cstdint>

#include "common/tag_value_record.h"

namespace velmora {

// The levels of a plug-in's log line.
enum PluginLogLevel : int { kPluginLogInfo = 0, kPluginLogError = 1 };

extern "C" {

// context: the tag's user handle, or the tag handle when that is 0.
typedef void (*TagReadNotify)(void* context, const TagValue* value, int quality);
// sent: the request counter after the increment; received: the good-reply count.
typedef void (*FrameNotify)(void* deviceUser, uint32_t counter, const uint8_t* frame, int length);
typedef void (*DevicePolledNotify)(void* deviceUser);
// A log line at a PluginLogLevel; deviceUser 0 for a channel's line.
typedef void (*LogNotify)(void* deviceUser, int level, const char* text);

// The 16 entry points of every driver plug-in.
// A network channel (no connection is made yet); 0 in serial plug-ins.
typedef void* CreateNetWorkChannelEntry(const char* address, int port, int timeoutMs);
// A serial channel (the port opens on the first transaction); 0 in network
// plug-ins. Stop-bits and parity take the Win32 codes; flow control 1 = RTS/CTS.
typedef void* CreateSerialPortChannelEntry(const char* portName, int baudRate, int dataBits, int stopBitsCode,
                                           int parityCode, int flowControl, int timeoutMs);
typedef int RemoveChannelEntry(void* channel);
typedef void* AddDeviceEntry(void* channel, const char* unitText, int readDelayMs, int writeDelayMs,
                             void* deviceUser);
typedef int RemoveDeviceEntry(void* channel, void* device);
typedef int SetPacketParameterEntry(void* device, int maxGap, int maxSpan);
typedef void* AddTagEntry(void* device, int area, const char* addressText, int dataType, void* tagUser);
typedef int RemoveTagEntry(void* device, void* tag);
typedef int DOStartEntry(int intervalMs);
// Afterwards every device and tag handle is dead.
typedef int DOStopEntry(void);
typedef int GetTagValueEntry(void* tag, TagValue* value);
typedef int SetTagValueEntry(void* tag, const TagValue* value);
typedef int EnableTagReadNotifyEntry(TagReadNotify callback);
typedef int EnableDeviceStatusNotifyEntry(FrameNotify sent, FrameNotify received);
typedef int EnableCommStatusNotifyEntry(DevicePolledNotify callback);

// Optional entry points.
typedef int ClockSynchronizationEntry(int interval, int year, int month, int dayOfWeek, int day, int hour,
                                      int minute, int second);
typedef void* StartSetTagEntry(void* device, void* tag);
typedef int AddTagValueEntry(void* batch, void* tag, const TagValue* value);
typedef int EndSetTagEntry(void* channel, void* batch);
typedef int EnableLogNotifyEntry(LogNotify callback);

}  // extern "C"

}  // namespace velmora
