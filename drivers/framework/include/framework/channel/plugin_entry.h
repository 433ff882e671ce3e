#pragma once
// What a plug-in's one source file says: which of the eight plug-ins it is.
//
//   #include "framework/channel/plugin_entry.h"
//   VELMORA_DRIVER_PLUGIN(kNetMbap)
//
// The entry points themselves live in the framework; the anchor makes the
// linker take them from the static framework library into the plug-in.
#include "framework/channel/plugin_api.h"
#include "framework/revision.h"

namespace velmora::drivers {

// Defined by VELMORA_DRIVER_PLUGIN in each plug-in.
const CPluginProfile& ThisPluginProfile();

}  // namespace velmora::drivers

#define VELMORA_DRIVER_PLUGIN(pluginId)                                                        \
    const ::velmora::drivers::CPluginProfile& ::velmora::drivers::ThisPluginProfile() {        \
        return ::velmora::drivers::GetPluginProfile(::velmora::drivers::PluginId::pluginId);   \
    }                                                                                          \
    [[gnu::used]] static const ::velmora::drivers::DOStartFn velmora_plugin_entry_anchor = &::DOStart;
