#pragma once
// The 16 entry points of every driver plug-in, with the C calling convention
// and pointer-sized handles. A host resolves them by name (dlsym) and may use
// the function pointer types below. Handles are the plug-in's own objects; 0
// means none everywhere.
#include <cstdint>

#include "framework/notify.h"
#include "framework/tag_value.h"

#define VELMORA_PLUGIN_EXPORT __attribute__((visibility("default")))

extern "C" {

// A network channel (no connection is made yet); 0 in serial plug-ins.
VELMORA_PLUGIN_EXPORT void* CreateNetWorkChannel(const char* address, int port, int timeoutMs);
// A serial channel (the port opens on the first transaction); 0 in network
// plug-ins. Stop-bits and parity take the Win32 codes; flow control 1 = RTS/CTS.
VELMORA_PLUGIN_EXPORT void* CreateSerialPortChannel(const char* portName, int baudRate, int dataBits,
                                                    int stopBitsCode, int parityCode, int flowControl,
                                                    int timeoutMs);
VELMORA_PLUGIN_EXPORT int RemoveChannel(void* channel);
VELMORA_PLUGIN_EXPORT void* AddDevice(void* channel, const char* unitText, int readDelayMs,
                                      int writeDelayMs, void* deviceUser);
VELMORA_PLUGIN_EXPORT int RemoveDevice(void* channel, void* device);
VELMORA_PLUGIN_EXPORT int SetWordPacketParameter(void* device, int maxGap, int maxSpan);
VELMORA_PLUGIN_EXPORT int SetBitPacketParameter(void* device, int maxGap, int maxSpan);
VELMORA_PLUGIN_EXPORT void* AddTag(void* device, int area, const char* addressText, int dataType,
                                   void* tagUser);
VELMORA_PLUGIN_EXPORT int RemoveTag(void* device, void* tag);
VELMORA_PLUGIN_EXPORT int DOStart(int intervalMs);
// Afterwards every device and tag handle is dead.
VELMORA_PLUGIN_EXPORT int DOStop(void);
VELMORA_PLUGIN_EXPORT int GetTagValue(void* tag, velmora::drivers::TagValue* value);
VELMORA_PLUGIN_EXPORT int SetTagValue(void* tag, const velmora::drivers::TagValue* value);
VELMORA_PLUGIN_EXPORT int EnableTagReadNotify(velmora::drivers::TagReadNotify callback);
VELMORA_PLUGIN_EXPORT int EnableDeviceStatusNotify(velmora::drivers::FrameNotify sent,
                                                   velmora::drivers::FrameNotify received);
VELMORA_PLUGIN_EXPORT int EnableCommStatusNotify(velmora::drivers::DevicePolledNotify callback);

}  // extern "C"

namespace velmora::drivers {

using CreateNetWorkChannelFn = decltype(&::CreateNetWorkChannel);
using CreateSerialPortChannelFn = decltype(&::CreateSerialPortChannel);
using RemoveChannelFn = decltype(&::RemoveChannel);
using AddDeviceFn = decltype(&::AddDevice);
using RemoveDeviceFn = decltype(&::RemoveDevice);
using SetPacketParameterFn = decltype(&::SetWordPacketParameter);
using AddTagFn = decltype(&::AddTag);
using RemoveTagFn = decltype(&::RemoveTag);
using DOStartFn = decltype(&::DOStart);
using DOStopFn = decltype(&::DOStop);
using GetTagValueFn = decltype(&::GetTagValue);
using SetTagValueFn = decltype(&::SetTagValue);
using EnableTagReadNotifyFn = decltype(&::EnableTagReadNotify);
using EnableDeviceStatusNotifyFn = decltype(&::EnableDeviceStatusNotify);
using EnableCommStatusNotifyFn = decltype(&::EnableCommStatusNotify);

}  // namespace velmora::drivers
