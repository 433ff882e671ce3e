// The project file read into the model.
#include <memory>
#include <vector>

#include "common/xml_attributes.h"
#include "common/xml_document.h"
#include "nodes/project_model.h"
#include "projectfile/project_file.h"
#include "tag/tag_item.h"
#include "text/split_string.h"

namespace velmora::tool {
namespace {

constexpr std::size_t kStatusNameParts = 5;

// A server 2 or 3 value; server 1's when the attribute is missing or empty.
int ReadWithFallback(const CXmlDocument& doc, const std::string& name, int fallback) {
    return doc.GetAttribute(name).empty() ? fallback : ReadIntAttribute(doc, name);
}

// Missing line values of server 1 read 0; those of servers 2 and 3 read server 1's.
CRtuServerSettings ReadRtuServer(const CXmlDocument& doc, const std::string& suffix, const CRtuServerSettings& fallback) {
    CRtuServerSettings server;
    server.EnablePort = ReadIntAttribute(doc, "EnablePort" + suffix);
    server.ComPort = ReadIntAttribute(doc, "ComPort" + suffix);
    server.BaudRate = ReadWithFallback(doc, "BaudRate" + suffix, fallback.BaudRate);
    server.DataBits = ReadWithFallback(doc, "DataBits" + suffix, fallback.DataBits);
    server.StopBits = ReadWithFallback(doc, "StopBits" + suffix, fallback.StopBits);
    server.Paritybits = ReadWithFallback(doc, "Paritybits" + suffix, fallback.Paritybits);
    return server;
}

void ReadRoot(const CXmlDocument& doc, CProjectModel& model) {
    CProjectSettings& settings = model.Settings;
    CServerSettings& servers = model.Servers;
    settings.Version = ReadIntAttribute(doc, "Version");
    settings.GatewayIP = doc.GetAttribute("GatewayIP");
    if (settings.GatewayIP.empty()) settings.GatewayIP = ProfileGatewayIP();
    settings.ShowASCII = ReadIntAttribute(doc, "ShowASCII");
    settings.UpdateInterval = ReadIntAttribute(doc, "UpdateInterval");
    servers.Port = ReadIntAttribute(doc, "Port");
    servers.Rtu[0] = ReadRtuServer(doc, "", CRtuServerSettings{0, 0, 0, 0, 0, 0});
    servers.Rtu[1] = ReadRtuServer(doc, "2", servers.Rtu[0]);
    servers.Rtu[2] = ReadRtuServer(doc, "3", servers.Rtu[0]);
    servers.WhichPort = ReadIntAttribute(doc, "WhichPort");
    settings.ResetValue = ReadIntAttribute(doc, "ResetValue");
    settings.LittleEndian = ReadIntAttribute(doc, "LittleEndian");
    settings.Float2Long = ReadIntAttribute(doc, "Float2Long");
}

CDeviceNode* FindDevice(const CProjectModel& model, const SplitString& parts) {
    CDriverNode* driver = model.Drivers().FindExact(parts.GetPart(1));
    CChannelNode* channel = driver ? driver->Channels().FindExact(parts.GetPart(2)) : nullptr;
    return channel ? channel->Devices().FindExact(parts.GetPart(3)) : nullptr;
}

// A Vars element: a device's status tag ("$" and four more parts), skipped
// when the device is unknown or the five parts do not start with "$"; any
// other name is an internal variable, collected in `variables`.
void ReadVarsTag(CXmlDocument& doc, CProjectModel& model, std::vector<std::unique_ptr<CTagItem>>& variables) {
    const std::string itemId = doc.GetAttribute("ItemID");
    const SplitString parts(itemId, ".");
    if (parts.GetCount() != kStatusNameParts) {
        auto& variable = variables.emplace_back(std::make_unique<CTagItem>());
        variable->SetOwner(&model.Variables());
        variable->LoadVariableXml(doc);
        return;
    }
    if (parts.GetPart(0) != "$") return;
    CDeviceNode* device = FindDevice(model, parts);
    if (!device) return;
    auto status = std::make_unique<CTagItem>();
    status->Name = itemId;
    status->ModbusID = device->DeviceID;
    status->ModbusType = ReadIntAttribute(doc, "ModbusType");
    status->ModbusAddr = ReadIntAttribute(doc, "ModbusAddr");
    status->DataType = kTypeBoolean;
    device->SetStatusTag(std::move(status));
}

// Device tags and internal variables take their addresses in the registry, so
// that the block sizes and conflicts are right from the first save.
void EnterAddresses(CProjectModel& model) {
    model.ForEachDevice([](const CDeviceNode& device) {
        for (CTagItem* tag : device.Tags()) tag->EnterModbusAddress();
        for (const CGroupNode* group : device.Groups())
            for (CTagItem* tag : group->Tags()) tag->EnterModbusAddress();
    });
    for (CTagItem* variable : model.Variables().Tags()) variable->EnterModbusAddress();
}

}  // namespace

void LoadProjectXml(CProjectModel& model, CXmlDocument& doc) {
    doc.ResetPosition();
    if (!doc.FindElement("KVZ")) return;
    ReadRoot(doc, model);
    const int version = model.Settings.Version;
    doc.IntoElement();
    while (doc.FindElement("Driver")) {
        auto driver = std::make_unique<CDriverNode>(model);
        driver->LoadXml(doc, version);
        model.AddDriver(std::move(driver));
    }
    if (doc.FindElement("Vars")) {
        doc.IntoElement();
        // The variables join their sorted list at once, as if one by one.
        std::vector<std::unique_ptr<CTagItem>> variables;
        while (doc.FindElement("Tag")) ReadVarsTag(doc, model, variables);
        model.AddVariables(std::move(variables));
        doc.OutOfElement();
    }
    model.Scripts().LoadXml(doc);
    doc.OutOfElement();
    EnterAddresses(model);
}

bool ParseProjectFile(const std::filesystem::path& path, CXmlDocument& doc, std::string& error) {
    if (!doc.LoadFile(path)) {
        error = doc.LastError();
        return false;
    }
    if (doc.IsEmpty()) {
        error = "no XML element in " + path.string();
        return false;
    }
    return true;
}

}  // namespace velmora::tool
