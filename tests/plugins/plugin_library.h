#pragma once
// A driver plug-in loaded the way the runtime loads it: dlopen of
// Plugin/<name>.so beside the programs, every entry point resolved by name.
#include <string>

#include "framework/channel/plugin_api.h"

namespace plugin_test {

namespace api = velmora::drivers;

class CPluginLibrary {
public:
    // Throws std::runtime_error when the library or an entry point is missing.
    explicit CPluginLibrary(const std::string& name);
    ~CPluginLibrary();
    CPluginLibrary(const CPluginLibrary&) = delete;
    CPluginLibrary& operator=(const CPluginLibrary&) = delete;

    api::CreateNetWorkChannelFn CreateNetWorkChannel;
    api::CreateSerialPortChannelFn CreateSerialPortChannel;
    api::RemoveChannelFn RemoveChannel;
    api::AddDeviceFn AddDevice;
    api::RemoveDeviceFn RemoveDevice;
    api::SetPacketParameterFn SetWordPacketParameter;
    api::SetPacketParameterFn SetBitPacketParameter;
    api::AddTagFn AddTag;
    api::RemoveTagFn RemoveTag;
    api::DOStartFn DOStart;
    api::DOStopFn DOStop;
    api::GetTagValueFn GetTagValue;
    api::SetTagValueFn SetTagValue;
    api::EnableTagReadNotifyFn EnableTagReadNotify;
    api::EnableDeviceStatusNotifyFn EnableDeviceStatusNotify;
    api::EnableCommStatusNotifyFn EnableCommStatusNotify;
    api::EnableLogNotifyFn EnableLogNotify;

    // True when the library also exports this name.
    bool Exports(const char* symbol) const;

private:
    template <typename Fn>
    void Resolve(Fn& target, const char* symbol);

    void* m_handle = nullptr;
};

}  // namespace plugin_test
