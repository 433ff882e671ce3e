/*
 * Ties a device's tags, groups and status tag to its registry unit and to the model's tag count,
 * and moves the device to and from XML. Tags in the groups find the unit by walking up to the
 * device, so LoadXml attaches it before reading tags and the destructor gives it back after the
 * groups are gone. The status tag is held apart from the sorted tag list and is counted, replaced
 * and dropped on its own path.
 */
#include "nodes/device_node.h"

#include <algorithm>

#include "common/xml_attributes.h"
#include "common/xml_document.h"
#include "nodes/channel_node.h"
#include "nodes/project_model.h"
#include "tag/tag_item.h"
#include "text/tool_strings.h"

namespace velmora::tool {

CDeviceNode::CDeviceNode(CProjectModel& model) : CGroupNode(model) {}

// Being its own parent, this node ends a walk up the tree. GetDriver and GetChannel test for this
// case and return null.
CDeviceNode::CDeviceNode(CProjectModel& model, VariableDevice) : CGroupNode(model), m_variables(true) {
    SetParent(this);
}

// The groups go while this is still a complete CDeviceNode with its unit, because their tags can
// ask for it through GetUnit. The own tags are deleted later, in the base destructor, after the
// unit has been given back.
CDeviceNode::~CDeviceNode() {
    DropStatusTag();
    while (std::unique_ptr<CGroupNode> group = m_groups.TakeFirst()) group.reset();
    if (m_unit != kNoUnit) Model().ReleaseStation(m_unit);
    m_unit = kNoUnit;
}

CDriverNode* CDeviceNode::GetDriver() const { return m_variables ? nullptr : CGroupNode::GetDriver(); }

CChannelNode* CDeviceNode::GetChannel() const {
    CProjectNode* parent = GetParent();
    // Without the self-parent test the variable device would call this method on itself without
    // end.
    return parent && parent != this ? parent->GetChannel() : nullptr;
}

void CDeviceNode::AddGroup(std::unique_ptr<CGroupNode> group) {
    if (!group) return;
    group->SetParent(this);
    m_groups.AddItem(std::move(group));
}

// Can be called again after DeviceID changes: the old unit is given back first, so a device holds
// at most one.
void CDeviceNode::AttachUnit() {
    if (m_variables) return;
    if (m_unit != kNoUnit) Model().ReleaseStation(m_unit);
    m_unit = Model().RetainStation(DeviceID);
}

int CDeviceNode::GetHighestModbusAddress(int area) const {
    return m_unit == kNoUnit ? 0 : Model().Registry().GetHighestAddress(m_unit, area);
}

void CDeviceNode::EnsureCommStatusTag() {
    if (!m_statusTag) {
        auto tag = std::make_unique<CTagItem>();
        tag->SetOwner(this);
        tag->Name = "CommStatus";
        tag->Description = LoadToolString(kStrCommStatusDescription);
        tag->Writable = 0;
        tag->Digital = 1;
        tag->ModbusID = DeviceID;
        tag->DataType = kTypeBoolean;
        tag->ModbusType = kModbusInputs;
        tag->ModbusAddr = 0;
        if (const CChannelNode* channel = GetChannel()) {
            const auto& devices = channel->Devices();
            // The new tag is still in a local variable, so the search can't find this device's own
            // tag.
            const auto first = std::ranges::find_if(devices, [](const CDeviceNode* device) { return device->GetStatusTag(); });
            if (first != devices.end()) tag->ModbusAddr = (*first)->GetStatusTag()->ModbusAddr;
        }
        m_statusTag = std::move(tag);
        m_statusTag->RegisterModbusAddress(std::nullopt);  // new: placing it moves nothing
        Model().AddToTagCount(1);
    }
    // Runs on each call, so calling again after a rename brings the tag name up to date.
    m_statusTag->Name = "$." + GetFullName() + "CommStatus";
}

// The tag must not be null, and the unit must be attached first because the handle is filed under
// m_unit. Replacing a tag leaves the count unchanged (1 off, 1 on); a first tag adds 1.
void CDeviceNode::SetStatusTag(std::unique_ptr<CTagItem> tag) {
    DropStatusTag();
    tag->SetOwner(this);
    m_statusTag = std::move(tag);
    Model().Registry().SetTagHandle(m_unit, m_statusTag->ModbusType, m_statusTag->ModbusAddr, m_statusTag->Id());
    Model().AddToTagCount(1);
}

void CDeviceNode::DropStatusTag() {
    if (!m_statusTag) return;
    m_statusTag.reset();
    Model().AddToTagCount(-1);
}

// The status tag isn't in either list, so it is neither reset nor deleted here; CollectTags leaves
// it out too.
void CDeviceNode::ClearTags(bool deleteThem) {
    CGroupNode::ClearTags(deleteThem);
    for (CGroupNode* group : m_groups) group->ClearTags(deleteThem);
}

void CDeviceNode::CollectTags(std::vector<CTagItem*>& tags) const {
    CGroupNode::CollectTags(tags);
    for (const CGroupNode* group : m_groups) group->CollectTags(tags);
}

void CDeviceNode::LoadXml(CXmlDocument& doc, int fileVersion) {
    DeviceID = ReadIntAttribute(doc, "DeviceID");
    AttachUnit();
    StationID = doc.GetAttribute("StationID");
    IntervalDelay = ReadIntAttribute(doc, "IntervalDelay");
    WriteDelay = ReadIntAttribute(doc, "WriteDelay");
    WordSwap = ReadIntAttribute(doc, "WordSwap");
    DWordSwap = ReadIntAttribute(doc, "DWordSwap");
    FloatSwap = ReadIntAttribute(doc, "FloatSwap");
    WordAdjacentSpan = ReadIntAttribute(doc, "WordAdjacentSpan");
    WordMaxSpan = ReadIntAttribute(doc, "WordMaxSpan");
    BitAdjacentSpan = ReadIntAttribute(doc, "BitAdjacentSpan");
    BitMaxSpan = ReadIntAttribute(doc, "BitMaxSpan");
    // Calls the CProjectNode version, not the group's, because the group's would leave the element
    // again before Groups could be read.
    CProjectNode::LoadXml(doc, fileVersion);
    doc.IntoElement();
    LoadTagsXml(doc, fileVersion);
    if (doc.FindElement("Groups")) {
        doc.IntoElement();
        while (doc.FindElement("Group")) {
            auto group = std::make_unique<CGroupNode>(Model());
            group->SetParent(this);
            group->LoadXml(doc, fileVersion);
            m_groups.AddItem(std::move(group));
        }
        doc.OutOfElement();
    }
    doc.OutOfElement();
}

void CDeviceNode::SaveXml(CXmlDocument& doc) {
    doc.SetAttribute("AI", AI);
    doc.SetAttribute("AO", AO);
    doc.SetAttribute("BI", BI);
    doc.SetAttribute("BO", BO);
    doc.SetAttribute("DeviceID", DeviceID);
    doc.SetAttribute("StationID", StationID);
    doc.SetAttribute("IntervalDelay", IntervalDelay);
    doc.SetAttribute("WriteDelay", WriteDelay);
    doc.SetAttribute("WordSwap", WordSwap);
    doc.SetAttribute("DWordSwap", DWordSwap);
    doc.SetAttribute("FloatSwap", FloatSwap);
    doc.SetAttribute("WordAdjacentSpan", WordAdjacentSpan);
    doc.SetAttribute("WordMaxSpan", WordMaxSpan);
    doc.SetAttribute("BitAdjacentSpan", BitAdjacentSpan);
    doc.SetAttribute("BitMaxSpan", BitMaxSpan);
    CProjectNode::SaveXml(doc);
    doc.IntoElement();
    SaveTagsXml(doc);
    doc.AddElement("Groups");
    doc.IntoElement();
    for (CGroupNode* group : m_groups) {
        doc.AddElement("Group");
        group->SaveXml(doc);
    }
    doc.OutOfElement();
    doc.OutOfElement();
}

}  // namespace velmora::tool
