/*
 * Loads the network and serial channels of a driver from the project XML, each with its connection
 * settings and the devices below it. Both LoadXml methods read their attributes first and then
 * call LoadDevices, which descends into the child elements and climbs back to the channel's own
 * element.
 */
#include "project/run_channel.h"

#include "common/xml_attributes.h"
#include "common/xml_document.h"
#include "project/run_device.h"

namespace velmora {

CRunChannel::CRunChannel(CRunContext& context, CRunNode& driver) : CRunNode(context, &driver) {
    m_name = "Channel_";
}

// The devices go while this object is still a CRunChannel; left to the base class, they would
// outlive the channel handle kept here.
CRunChannel::~CRunChannel() { DestroyChildren(); }

CRunDevice& CRunChannel::Device(int index) const { return static_cast<CRunDevice&>(Child(index)); }

void CRunChannel::LoadDevices(CXmlDocument& doc) {
    doc.IntoElement();
    if (doc.FindElement("Devices")) {
        doc.IntoElement();
        while (doc.FindElement("Device")) {
            auto device = std::make_unique<CRunDevice>(Context(), this);
            device->LoadXml(doc);
            AppendChild(std::move(device));
        }
        doc.OutOfElement();
    }
    // Each IntoElement needs its OutOfElement, or the driver's search for the next Channel would
    // continue at the wrong level.
    doc.OutOfElement();
}

bool CRunNetChannel::LoadXml(CXmlDocument& doc) {
    m_name = doc.GetAttribute("Name");
    m_ip = doc.GetAttribute("IP");
    m_port = ReadIntAttribute(doc, "Port");
    m_timeOut = ReadIntAttribute(doc, "TimeOut");
    LoadDevices(doc);
    return true;
}

bool CRunSerialChannel::LoadXml(CXmlDocument& doc) {
    m_name = doc.GetAttribute("Name");
    m_port = ReadIntAttribute(doc, "Port");
    m_baud = ReadIntAttribute(doc, "Baud");
    m_dataBits = static_cast<int16_t>(ReadIntAttribute(doc, "DataBits"));
    m_parity = static_cast<int16_t>(ReadIntAttribute(doc, "Parity"));
    m_stop = static_cast<int16_t>(ReadIntAttribute(doc, "Stop"));
    m_flow = ReadIntAttribute(doc, "Flow");
    m_timeOut = ReadIntAttribute(doc, "TimeOut");
    LoadDevices(doc);
    return true;
}

}  // namespace velmora
