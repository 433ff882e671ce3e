#pragma once
// A project tree for the binding tests: loaded from text with the given word
// order settings, its drivers bound to the fake plug-ins by PluginName, the
// server-unit finder installed, and its drivers started in the plug-ins.
#include <memory>
#include <string>
#include <vector>

#include "common/xml_document.h"
#include "driver/driver_host.h"
#include "driver/driver_plugin.h"
#include "fake_plugin/fake_plugin_control.h"
#include "project/run_channel.h"
#include "project/run_project_tree.h"
#include "project/run_tag.h"

namespace velmora::test {

struct WordOrder {
    int littleEndian = 0;
    int float2Long = 0;
};

inline std::unique_ptr<CRunProjectTree> LoadBindingProject(const std::string& xml, WordOrder order = {}) {
    auto tree = std::make_unique<CRunProjectTree>();
    CRunContext& context = tree->Context();
    context.settings.Version = 1;
    context.settings.LittleEndian = order.littleEndian;
    context.settings.Float2Long = order.float2Long;
    context.SetPluginLoader([](const std::filesystem::path& library) {
        auto plugin = std::make_unique<CDriverPlugin>();
        const bool loaded = plugin->Load(FakePluginFolder() / library.filename()) == 1;
        return DriverPluginLoad{std::move(plugin), loaded};
    });
    CRunProjectTree* raw = tree.get();
    context.SetServerUnitFinder([raw](uint8_t id) -> SlaveDeviceHandle {
        CRunDevice* device = raw->FindServerDevice(id);
        return device ? device->Unit() : nullptr;
    });
    CXmlDocument doc;
    if (doc.SetText(xml) && doc.FindElement("KVZ")) tree->LoadXml(doc);
    for (int d = 0; d < tree->DriverCount(); ++d) StartDriver(tree->Driver(d));
    return tree;
}

// <Device> elements under one channel "C" of a driver "P" using the plug-in.
inline std::string DriverElement(const std::string& plugin, const std::string& devices,
                                 const std::string& name = "P", const std::string& ip = "10.0.0.1") {
    return "<Driver Name=\"" + name + "\" PluginName=\"" + plugin +
           "\" PluginType=\"1\"><Channels><Channel Name=\"C\" IP=\"" + ip + "\"><Devices>" + devices +
           "</Devices></Channel></Channels></Driver>";
}

inline std::string Project(const std::string& drivers, const std::string& vars = "") {
    return "<KVZ Version=\"1\">" + drivers + "<Vars>" + vars + "</Vars></KVZ>";
}

inline int Register(SlaveDeviceHandle unit, int area, int address) {
    return GetModbusValue(unit, static_cast<uint16_t>(area), static_cast<uint16_t>(address));
}

}  // namespace velmora::test
