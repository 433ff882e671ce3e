#pragma once
// Project files for the script tests: one netmbap device (unit 1) polling a
// libmodbus server, memory tags served by that unit, and the scripts.
#include <string>
#include <vector>

namespace velmora::testing {

enum ScriptKind { kCyclic = 0, kOnTagChange = 1 };

struct ScriptSpec {
    ScriptKind kind = kCyclic;
    std::string js;
    int interval = 1000;
    std::string tagName;
    std::string atTime;
};

inline ScriptSpec Cyclic(std::string js, int interval) {
    ScriptSpec script;
    script.js = std::move(js);
    script.interval = interval;
    return script;
}

inline ScriptSpec OnTagChange(std::string tagName, std::string js) {
    ScriptSpec script;
    script.kind = kOnTagChange;
    script.js = std::move(js);
    script.tagName = std::move(tagName);
    return script;
}

// The full name of a device tag of the project's one device.
inline std::string DeviceTagName(const std::string& name) { return "Plc.Line.Unit1." + name; }

std::string XmlEscape(const std::string& text);

// A memory tag served by unit 1 in holding register `modbusAddr` (counted from 1).
std::string MemoryTag(const std::string& name, int dataType, int modbusAddr, const std::string& value = "");
// A device tag reading holding register `address` (counted from 1) of the polled server.
std::string HoldingDeviceTag(const std::string& name, int dataType, int address);

struct GatewayProject {
    int serverPort = 0;  // the runtime's Modbus TCP server
    int plcPort = 0;     // the libmodbus server the device polls
    std::string deviceTags;
    std::string memoryTags;
    std::vector<ScriptSpec> scripts;

    std::string Xml() const;
};

}  // namespace velmora::testing
