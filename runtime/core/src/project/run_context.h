#pragma once
// What every node and tag of one loaded project shares: the project settings
// the tree needs, the clock, the tag-change hook and the driver plug-in loader.
// Set up before loading; read without a lock afterwards.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "project/driver_plugin.h"
#include "slavekit/slavekit.h"

namespace velmora {

struct RunSettings {
    int Version = 0;       // project file version; selects how SubAddress is read
    int ResetValue = 0;    // bad reads zero the value and value texts read "0"
    int LittleEndian = 0;  // register word order of 32- and 64-bit memory-tag values
    int Float2Long = 0;    // Float values are served as truncated 32-bit integers
};

// The result of loading a driver's plug-in library. The plug-in object is kept
// by the driver even when the library did not load.
struct DriverPluginLoad {
    std::unique_ptr<CDriverPluginBase> plugin;
    bool loaded = false;
};

class CRunContext {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using TagChangedHook = std::function<void(const std::string& name)>;
    using PluginLoader = std::function<DriverPluginLoad(const std::filesystem::path& library)>;

    RunSettings settings;

    std::chrono::system_clock::time_point Now() const;
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // Raised with the tag's event name after every change of a tag's value.
    void SetTagChangedHook(TagChangedHook hook) { m_tagChanged = std::move(hook); }
    void NotifyTagChanged(const std::string& name) const;

    // The slavekit unit of the first device serving a unit identifier; none
    // until the tree's owner installs the finder.
    using ServerUnitFinder = std::function<SlaveDeviceHandle(uint8_t deviceId)>;
    void SetServerUnitFinder(ServerUnitFinder finder) { m_serverUnitFinder = std::move(finder); }
    SlaveDeviceHandle FindServerUnit(uint8_t deviceId) const {
        return m_serverUnitFinder ? m_serverUnitFinder(deviceId) : nullptr;
    }

    // Without a loader every driver's plug-in counts as not loaded.
    void SetPluginLoader(PluginLoader loader) { m_pluginLoader = std::move(loader); }
    DriverPluginLoad LoadPlugin(const std::filesystem::path& library) const;

private:
    Clock m_clock;
    TagChangedHook m_tagChanged;
    PluginLoader m_pluginLoader;
    ServerUnitFinder m_serverUnitFinder;
};

}  // namespace velmora
