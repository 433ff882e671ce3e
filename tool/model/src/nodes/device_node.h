#pragma once
// A field device on a channel: its own tags (the group part), its groups, its
// communication-status tag and the registry unit of its server station. The
// document's internal-variable device is a device node that is its own parent.
#include <memory>
#include <string>

#include "nodes/group_node.h"
#include "nodes/node_list.h"

namespace velmora::tool {

class CDeviceNode : public CGroupNode {
public:
    struct VariableDevice {};

    explicit CDeviceNode(CProjectModel& model);
    // The internal-variable device: its own parent, no name, no unit.
    CDeviceNode(CProjectModel& model, VariableDevice);
    // Deletes the status tag, the groups, gives the unit back unless another
    // device serves the same station, then deletes the own tags.
    ~CDeviceNode() override;

    std::string StationID = "1";
    int IntervalDelay = 25;
    int WriteDelay = 25;
    int WordAdjacentSpan = 2;
    int WordMaxSpan = 32;
    int BitAdjacentSpan = 2;
    int BitMaxSpan = 64;
    int WordSwap = 0;
    int DWordSwap = 0;
    int FloatSwap = 0;
    int DeviceID = 1;
    // Block sizes by area: BO coils, BI inputs, AI input registers, AO holding registers.
    int AI = 0;
    int AO = 0;
    int BI = 0;
    int BO = 0;

    int GetNodeType() const override { return kNodeDevice; }
    CDriverNode* GetDriver() const override;
    CChannelNode* GetChannel() const override;
    CDeviceNode* GetDevice() const override { return const_cast<CDeviceNode*>(this); }
    CProjectNode* FindChild(std::string_view name) const override { return m_groups.FindExact(name); }

    // ITagOwner
    bool IsVariableDevice() const override { return m_variables; }
    bool IsCommStatusTag(const CTagItem& tag) const override { return &tag == m_statusTag.get(); }
    UnitId GetUnit() const override { return m_unit; }

    CNodeList<CGroupNode>& Groups() { return m_groups; }
    const CNodeList<CGroupNode>& Groups() const { return m_groups; }
    void AddGroup(std::unique_ptr<CGroupNode> group);

    // Takes the unit of the low 8 bits of DeviceID.
    void AttachUnit();
    // The highest register in use in the unit's area, 0 when none.
    int GetHighestModbusAddress(int area) const;

    CTagItem* GetStatusTag() const { return m_statusTag.get(); }
    // Creates the status tag when there is none, placed after the channel's
    // first status tag; in every case renames it after the device's full name.
    void EnsureCommStatusTag();
    // Replaces the status tag by one read from the project file, registered
    // at its address and counted.
    void SetStatusTag(std::unique_ptr<CTagItem> tag);

    void ClearTags(bool deleteThem) override;
    void CollectTags(std::vector<CTagItem*>& tags) const override;

    void LoadXml(CXmlDocument& doc, int fileVersion) override;
    void SaveXml(CXmlDocument& doc) override;
    void SaveArchive(CArchiveWriter& out) const override;
    // A pasted device takes the station after the channel's last device.
    bool LoadArchive(CArchiveReader& in, const CPasteOptions& options) override;

protected:
    void MakePastedNameUnique() override;

private:
    // The channel's next station for a pasted device whose StationID is a plain number.
    void TakeNextStation();
    // Raises DeviceID past the units in use in the project (its devices' and
    // its internal variables' stations).
    void TakeFreeUnit();
    void DropStatusTag();
    // True when another device of the project serves the same station.
    bool StationShared() const;

    const bool m_variables = false;
    std::unique_ptr<CTagItem> m_statusTag;
    CNodeList<CGroupNode> m_groups;
    UnitId m_unit = kNoUnit;
};

}  // namespace velmora::tool
