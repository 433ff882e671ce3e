/*
 * Declares the plug-in's C interface once and derives the host's pointer types from it. Every
 * declaration takes its signature from a function type in the shared interface header, and
 * decltype turns each declared function into the matching pointer type. A changed signature
 * therefore reaches both sides on the next build, but a plug-in and a host built from different
 * signatures would still resolve each other by name.
 */
#pragma once
// The 16 entry points every driver plug-in exports, and its log notification,
// typed by the shared plug-in interface. A host resolves them by name (dlsym) and may use the function
// pointer types below.
#include "common/driver_plugin_abi.h"
#include "framework/notify.h"
#include "framework/tag_value.h"

// Keeps the symbol visible to dlsym even when the plug-in is built with hidden visibility as the
// default.
#define VELMORA_PLUGIN_EXPORT __attribute__((visibility("default")))

extern "C" {
// C linkage leaves the names unmangled, so the string given to dlsym is exactly the name written
// here.
VELMORA_PLUGIN_EXPORT velmora::CreateNetWorkChannelEntry CreateNetWorkChannel;
VELMORA_PLUGIN_EXPORT velmora::CreateSerialPortChannelEntry CreateSerialPortChannel;
VELMORA_PLUGIN_EXPORT velmora::RemoveChannelEntry RemoveChannel;
VELMORA_PLUGIN_EXPORT velmora::AddDeviceEntry AddDevice;
VELMORA_PLUGIN_EXPORT velmora::RemoveDeviceEntry RemoveDevice;
// Word and bit parameters share one signature, so SetPacketParameterFn below serves for both.
VELMORA_PLUGIN_EXPORT velmora::SetPacketParameterEntry SetWordPacketParameter;
VELMORA_PLUGIN_EXPORT velmora::SetPacketParameterEntry SetBitPacketParameter;
VELMORA_PLUGIN_EXPORT velmora::AddTagEntry AddTag;
VELMORA_PLUGIN_EXPORT velmora::RemoveTagEntry RemoveTag;
// VELMORA_DRIVER_PLUGIN takes this function's address as its link anchor, so renaming it means
// changing that macro too.
VELMORA_PLUGIN_EXPORT velmora::DOStartEntry DOStart;
VELMORA_PLUGIN_EXPORT velmora::DOStopEntry DOStop;
VELMORA_PLUGIN_EXPORT velmora::GetTagValueEntry GetTagValue;
VELMORA_PLUGIN_EXPORT velmora::SetTagValueEntry SetTagValue;
VELMORA_PLUGIN_EXPORT velmora::EnableTagReadNotifyEntry EnableTagReadNotify;
VELMORA_PLUGIN_EXPORT velmora::EnableDeviceStatusNotifyEntry EnableDeviceStatusNotify;
VELMORA_PLUGIN_EXPORT velmora::EnableCommStatusNotifyEntry EnableCommStatusNotify;
VELMORA_PLUGIN_EXPORT velmora::EnableLogNotifyEntry EnableLogNotify;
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
using EnableLogNotifyFn = decltype(&::EnableLogNotify);

}  // namespace velmora::drivers
