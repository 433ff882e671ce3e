/*
 * Holds a driver's channels and register definitions, and moves the whole subtree to and from XML.
 * PluginType decides which channel class is built, so it has to be set before any channel is
 * created or loaded. A channel gets its parent when it is created but joins the list only once it
 * is loaded, so it can reach the driver while it reads its content.
 */
#include "nodes/driver_node.h"

#include "common/ascii_case.h"
#include "common/xml_attributes.h"
#include "common/xml_document.h"
#include "nodes/project_model.h"

namespace velmora::tool {

// A driver is its own parent, which makes it the top of the parent chain.
CDriverNode::CDriverNode(CProjectModel& model) : CProjectNode(model) { SetParent(this); }

CDriverNode::~CDriverNode() = default;

std::unique_ptr<CChannelNode> CDriverNode::CreateChannel() {
    std::unique_ptr<CChannelNode> channel;
    if (PluginType == kPluginNetwork) channel = std::make_unique<CNetWorkChannel>(Model());
    if (PluginType == kPluginSerial) channel = std::make_unique<CSerialPortChannel>(Model());
    if (channel) channel->SetParent(this);
    return channel;
}

void CDriverNode::AddChannel(std::unique_ptr<CChannelNode> channel) {
    if (!channel) return;
    channel->SetParent(this);
    m_channels.AddItem(std::move(channel));
}

// The find methods return pointers into m_registers, so don't keep them across another call.
void CDriverNode::LoadProtocol() { ReadProtocolDescription(PluginName, PluginType, Defaults, m_registers); }

const CRegisterDef* CDriverNode::FindRegisterByName(std::string_view name) const {
    for (const CRegisterDef& definition : m_registers) {
        if (EqualsIgnoreCase(definition.RegName, name)) return &definition;
    }
    return nullptr;
}

const CRegisterDef* CDriverNode::FindRegisterById(int regId) const {
    for (const CRegisterDef& definition : m_registers) {
        if (definition.RegID == regId) return &definition;
    }
    return nullptr;
}

void CDriverNode::RemoveChannel(CChannelNode* channel, bool deleteIt) {
    if (!deleteIt) {
        channel->ResetTags();
        return;
    }
    // Tags are deleted while devices and channel are still linked, so each tag's owner can still
    // reach its unit. The status tags go later, with their devices. The channel pointer is invalid
    // after the next line.
    for (CDeviceNode* device : channel->Devices()) device->ClearTags(true);
    m_channels.RemoveAndDelete(channel);
}

// A channel added later isn't covered: its Monitored starts at 0 and stays so until the next call.
void CDriverNode::StartMonitoring() {
    for (CChannelNode* channel : m_channels) channel->Monitored = 1;
}

void CDriverNode::StopMonitoring() {
    for (CChannelNode* channel : m_channels) {
        channel->Monitored = 0;
        channel->ResetTags();
    }
}

void CDriverNode::LoadXml(CXmlDocument& doc, int fileVersion) {
    CProjectNode::LoadXml(doc, fileVersion);
    PluginName = doc.GetAttribute("PluginName");
    LoadProtocol();
    // Read after LoadProtocol, so the project file's value is the one that stays, and before the
    // channels, since CreateChannel chooses by it.
    PluginType = ReadIntAttribute(doc, "PluginType");
    PollingTime = ReadIntAttribute(doc, "PollingTime");
    doc.IntoElement();
    if (doc.FindElement("Channels")) {
        doc.IntoElement();
        while (doc.FindElement("Channel")) {
            std::unique_ptr<CChannelNode> channel = CreateChannel();
            if (!channel) continue;
            channel->LoadXml(doc, fileVersion);
            m_channels.AddItem(std::move(channel));
        }
        doc.OutOfElement();
    }
    doc.OutOfElement();
}

void CDriverNode::SaveXml(CXmlDocument& doc) {
    CProjectNode::SaveXml(doc);
    doc.SetAttribute("PluginName", PluginName);
    doc.SetAttribute("PluginType", PluginType);
    doc.SetAttribute("PollingTime", PollingTime);
    doc.IntoElement();
    doc.AddElement("Channels");
    doc.IntoElement();
    for (CChannelNode* channel : m_channels) {
        doc.AddElement("Channel");
        channel->SaveXml(doc);
    }
    doc.OutOfElement();
    doc.OutOfElement();
}

}  // namespace velmora::tool
