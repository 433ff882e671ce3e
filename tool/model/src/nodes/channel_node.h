#pragma once
// A channel of a driver: a network connection or a serial line, and the
// devices on it.
#include <memory>
#include <string>

#include "nodes/device_node.h"
#include "nodes/node_list.h"
#include "nodes/project_node.h"

namespace velmora::tool {

class CChannelNode : public CProjectNode {
public:
    explicit CChannelNode(CProjectModel& model);
    // Clears the monitored flag and resets the devices' tags before they go.
    ~CChannelNode() override;

    int Monitored = 0;

    int GetNodeType() const override { return kNodeChannel; }
    CChannelNode* GetChannel() const override { return const_cast<CChannelNode*>(this); }
    CProjectNode* FindChild(std::string_view name) const override { return m_devices.FindExact(name); }
    // The PluginType of the channel's driver; kPluginUnknown without one.
    int GetPluginType() const;

    CNodeList<CDeviceNode>& Devices() { return m_devices; }
    const CNodeList<CDeviceNode>& Devices() const { return m_devices; }
    void AddDevice(std::unique_ptr<CDeviceNode> device);
    // The device's tags, its groups' too, are deleted (flag set) or reset;
    // with the flag the device is removed and deleted.
    void RemoveDevice(CDeviceNode* device, bool deleteIt);
    // Resets every tag of every device (quality uncertain, no time text).
    void ResetTags();

    void LoadXml(CXmlDocument& doc, int fileVersion) override;
    void SaveXml(CXmlDocument& doc) override;
    void SaveArchive(CArchiveWriter& out) const override;
    bool LoadArchive(CArchiveReader& in, const CPasteOptions& options) override;

protected:
    void MakePastedNameUnique() override;
    // The attributes and clipboard fields of the channel's form.
    virtual void LoadFormXml(const CXmlDocument& doc) = 0;
    virtual void SaveFormXml(CXmlDocument& doc) const = 0;
    virtual void SaveFormArchive(CArchiveWriter& out) const = 0;
    // Reads the form's fields and fits them to the new place.
    virtual bool LoadFormArchive(CArchiveReader& in) = 0;

private:
    CNodeList<CDeviceNode> m_devices;
};

class CNetWorkChannel : public CChannelNode {
public:
    using CChannelNode::CChannelNode;

    std::string IP = "192.168.1.10";
    int Port = 502;
    int TimeOut = 100;

protected:
    void LoadFormXml(const CXmlDocument& doc) override;
    void SaveFormXml(CXmlDocument& doc) const override;
    void SaveFormArchive(CArchiveWriter& out) const override;
    // A pasted channel takes the next address: the last part of IP plus 1.
    bool LoadFormArchive(CArchiveReader& in) override;
};

class CSerialPortChannel : public CChannelNode {
public:
    using CChannelNode::CChannelNode;

    int Port = 0;  // 0 is COM1
    int Baud = 9600;
    uint16_t DataBits = 8;
    uint16_t Parity = 0;
    int Flow = 0;
    uint16_t Stop = 0;
    int TimeOut = 1000;

protected:
    void LoadFormXml(const CXmlDocument& doc) override;
    void SaveFormXml(CXmlDocument& doc) const override;
    void SaveFormArchive(CArchiveWriter& out) const override;
    // A pasted channel takes the next port that no serial channel and no
    // enabled Modbus RTU server uses.
    bool LoadFormArchive(CArchiveReader& in) override;
};

}  // namespace velmora::tool
