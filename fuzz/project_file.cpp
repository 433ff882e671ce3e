// A project file as the runtime loads it: encoding detected from the bytes,
// the root's settings, then the drivers, their channels, devices, groups and
// tags and the memory tags, as a tree that is indexed and served, and the
// scripts with their timing texts.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/xml_document.h"
#include "manager/run_time_settings.h"
#include "project/run_project_tree.h"
#include "script/run_script.h"
#include "support/fuzz_check.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CXmlDocument doc;
    if (!doc.LoadBytes(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    if (!doc.FindElement("KVZ")) return 0;
    RunTimeSettings settings;
    settings.LoadRoot(doc);
    for (const SerialServerSettings& server : settings.Servers) {
        (void)server.Baud();
        (void)server.PortName();
    }

    // No plug-in loader: a driver's library is never opened from a file's text.
    CRunProjectTree tree;
    CRunContext& context = tree.Context();
    context.settings.Version = settings.Version;
    context.settings.ResetValue = settings.ResetValue;
    context.settings.LittleEndian = settings.LittleEndian;
    context.settings.Float2Long = settings.Float2Long;
    context.SetServerUnitFinder([&tree](uint8_t id) -> SlaveDeviceHandle {
        CRunDevice* device = tree.FindServerDevice(id);
        return device ? device->Unit() : nullptr;
    });
    doc.IntoElement();
    tree.LoadXml(doc);
    tree.WriteMemoryRegisters();
    std::vector<CBrowseElement> drivers;
    tree.ListDrivers(drivers);
    FUZZ_CHECK(drivers.size() == static_cast<size_t>(tree.DriverCount()));
    for (const CRunScript& script : LoadScriptList(doc)) {
        (void)IsDueAtTime(script.AtTime, std::chrono::system_clock::time_point{});
    }
    return 0;
}
