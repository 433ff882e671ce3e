#pragma once
// A driver node: names the plug-in that serves its channels, which are its children.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "project/driver_plugin.h"
#include "project/run_node.h"

namespace velmora {

class CRunChannel;

// Program folder, "Plugin", the name and ".so"; none for a name that could
// leave that folder ("/", "\" or "..").
std::optional<std::filesystem::path> PluginLibraryPath(const std::string& pluginName);

class CRunDriver : public CRunNode {
public:
    explicit CRunDriver(CRunContext& context);
    ~CRunDriver() override;

    int Level() const override { return 0; }
    CRunDriver* GetDriver() override { return this; }
    bool LoadXml(CXmlDocument& doc) override;

    const std::string& PluginName() const { return m_pluginName; }
    int PluginType() const { return m_pluginType; }
    int PollingTime() const { return m_pollingTime; }
    void SetPollingTime(int milliseconds) { m_pollingTime = milliseconds; }

    CDriverPluginBase* Plugin() const { return m_plugin.get(); }
    bool PluginLoaded() const { return m_pluginLoaded; }
    CRunChannel& Channel(int index) const;

private:
    void LoadPlugin();
    void LoadChannels(CXmlDocument& doc);

    std::string m_pluginName;
    int m_pluginType = 0;
    int m_pollingTime = 1000;
    std::unique_ptr<CDriverPluginBase> m_plugin;
    bool m_pluginLoaded = false;
};

}  // namespace velmora
