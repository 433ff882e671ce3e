/*
 * Keeps a channel's devices and moves the channel to and from the project XML. Loading and saving
 * follow the same path: the common node attributes, then those of the network or serial form
 * through LoadFormXml and SaveFormXml, then each device under "Devices". The document has a
 * current position that all these calls share, so every IntoElement needs its OutOfElement.
 */
#include "nodes/channel_node.h"

#include "common/xml_attributes.h"
#include "common/xml_document.h"
#include "nodes/driver_node.h"

namespace velmora::tool {

CChannelNode::CChannelNode(CProjectModel& model) : CProjectNode(model) { Name = "Channel_"; }

CChannelNode::~CChannelNode() {
    // The body runs before the members are destroyed, so the devices still exist when their tags
    // are reset.
    Monitored = 0;
    ResetTags();
}

int CChannelNode::GetPluginType() const {
    const CDriverNode* driver = GetDriver();
    // A channel that has no driver reports kPluginUnknown.
    return driver ? driver->PluginType : kPluginUnknown;
}

void CChannelNode::AddDevice(std::unique_ptr<CDeviceNode> device) {
    if (!device) return;
    device->SetParent(this);
    m_devices.AddItem(std::move(device));
}

void CChannelNode::RemoveDevice(CDeviceNode* device, bool deleteIt) {
    // The tags are cleared first, while the device still exists. Without deleteIt the device stays
    // in the list and only its tags are cleared; with it, the caller's pointer is no longer valid
    // afterwards.
    device->ClearTags(deleteIt);
    if (deleteIt) m_devices.RemoveAndDelete(device);
}

void CChannelNode::ResetTags() {
    for (CDeviceNode* device : m_devices) device->ClearTags(false);
}

void CChannelNode::LoadXml(CXmlDocument& doc, int fileVersion) {
    CProjectNode::LoadXml(doc, fileVersion);
    // Form attributes belong to the channel's own element, so they are read before stepping into
    // its children.
    LoadFormXml(doc);
    doc.IntoElement();
    if (doc.FindElement("Devices")) {
        doc.IntoElement();
        while (doc.FindElement("Device")) {
            auto device = std::make_unique<CDeviceNode>(Model());
            // The parent is set before loading, so the device can already reach its channel while
            // it reads its own part.
            device->SetParent(this);
            device->LoadXml(doc, fileVersion);
            m_devices.AddItem(std::move(device));
        }
        doc.OutOfElement();
    }
    // Outside the condition, because the first IntoElement was made whether or not "Devices" was
    // found.
    doc.OutOfElement();
}

void CChannelNode::SaveXml(CXmlDocument& doc) {
    CProjectNode::SaveXml(doc);
    SaveFormXml(doc);
    doc.IntoElement();
    // Written even when there are no devices.
    doc.AddElement("Devices");
    doc.IntoElement();
    for (CDeviceNode* device : m_devices) {
        doc.AddElement("Device");
        device->SaveXml(doc);
    }
    doc.OutOfElement();
    doc.OutOfElement();
}

// The attribute names must stay the same as in SaveFormXml, or saved settings are not found again.
void CNetWorkChannel::LoadFormXml(const CXmlDocument& doc) {
    IP = doc.GetAttribute("IP");
    Port = ReadIntAttribute(doc, "Port");
    TimeOut = ReadIntAttribute(doc, "TimeOut");
}

void CNetWorkChannel::SaveFormXml(CXmlDocument& doc) const {
    doc.SetAttribute("IP", IP);
    doc.SetAttribute("Port", Port);
    doc.SetAttribute("TimeOut", TimeOut);
}

void CSerialPortChannel::LoadFormXml(const CXmlDocument& doc) {
    Port = ReadIntAttribute(doc, "Port");
    Baud = ReadIntAttribute(doc, "Baud");
    // The cast keeps the low 16 bits, so 65537 would be read as 1.
    DataBits = static_cast<uint16_t>(ReadIntAttribute(doc, "DataBits"));
    Parity = static_cast<uint16_t>(ReadIntAttribute(doc, "Parity"));
    Stop = static_cast<uint16_t>(ReadIntAttribute(doc, "Stop"));
    Flow = ReadIntAttribute(doc, "Flow");
    TimeOut = ReadIntAttribute(doc, "TimeOut");
}

void CSerialPortChannel::SaveFormXml(CXmlDocument& doc) const {
    doc.SetAttribute("Port", Port);
    doc.SetAttribute("Baud", Baud);
    doc.SetAttribute("DataBits", DataBits);
    doc.SetAttribute("Parity", Parity);
    doc.SetAttribute("Stop", Stop);
    doc.SetAttribute("Flow", Flow);
    doc.SetAttribute("TimeOut", TimeOut);
}

}  // namespace velmora::tool
