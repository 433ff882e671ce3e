#pragma once
// A driver: one plug-in, its channels and what its protocol description says.
#include <memory>
#include <string>
#include <vector>

#include "nodes/channel_node.h"
#include "nodes/node_list.h"
#include "nodes/project_node.h"
#include "protocol/protocol_description.h"
#include "tag/register_def.h"

namespace velmora::tool {

class CDriverNode : public CProjectNode {
public:
    explicit CDriverNode(CProjectModel& model);
    ~CDriverNode() override;

    std::string PluginName;
    int PluginType = kPluginUnknown;
    int PollingTime = 1000;
    CProtocolDefaults Defaults;

    int GetNodeType() const override { return kNodeDriver; }
    CDriverNode* GetDriver() const override { return const_cast<CDriverNode*>(this); }
    CProjectNode* FindChild(std::string_view name) const override { return m_channels.FindExact(name); }

    CNodeList<CChannelNode>& Channels() { return m_channels; }
    const CNodeList<CChannelNode>& Channels() const { return m_channels; }
    // A new channel of the driver's kind, not yet in the list; null for a
    // driver of no known channel kind.
    std::unique_ptr<CChannelNode> CreateChannel();
    // Appends a channel made for this driver.
    void AddChannel(std::unique_ptr<CChannelNode> channel);

    const std::vector<CRegisterDef>& Registers() const { return m_registers; }
    // Reads the description of the current PluginName (Protocol folder).
    void LoadProtocol();
    // The first definition whose RegName equals the text without regard to case.
    const CRegisterDef* FindRegisterByName(std::string_view name) const;
    const CRegisterDef* FindRegisterById(int regId) const;

    // Devices' tags are deleted (flag set) or reset; with the flag the
    // channel is removed and deleted.
    void RemoveChannel(CChannelNode* channel, bool deleteIt);
    // Sets, or clears, every channel's monitored flag; clearing also resets
    // every tag of the channel's devices.
    void StartMonitoring();
    void StopMonitoring();

    void LoadXml(CXmlDocument& doc, int fileVersion) override;
    void SaveXml(CXmlDocument& doc) override;
    void SaveArchive(CArchiveWriter& out) const override;
    bool LoadArchive(CArchiveReader& in, const CPasteOptions& options) override;

protected:
    void MakePastedNameUnique() override;

private:
    CNodeList<CChannelNode> m_channels;
    std::vector<CRegisterDef> m_registers;
};

}  // namespace velmora::tool
