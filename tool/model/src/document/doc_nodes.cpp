// The document's commands that create, remove and select nodes and tags.
#include <vector>

#include "document/doc.h"
#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

// Creates, removes and selects nodes and tags, keeping model, views and current selection in step.
// A creating command gets the new object from a dialog, where null means cancelled and changes
// nothing, then hands it to the model under the lock and marks the project modified. A removing
// node command tells the views while the node still exists, drops the selection if it lies in the
// removed branch, and then deletes. For selection, a node that is no driver, channel or device
// counts as a group.
int SelectedHint(const CProjectNode& node) {
    switch (node.GetNodeType()) {
    case kNodeDriver: return kHintDriverSelected;
    case kNodeChannel: return kHintChannelSelected;
    case kNodeDevice: return kHintDeviceSelected;
    default: return kHintGroupSelected;
    }
}

}  // namespace

void CDoc::OnNewDriver() {
    if (!m_services.dialogs) return;
    std::unique_ptr<CDriverNode> driver = m_services.dialogs->NewDriver(m_model);
    if (!driver) return;
    CDriverNode* added = driver.get();
    // The raw pointer was taken before because ownership moves here. Passing false suppresses the
    // "added" hint and the modified mark, as this method sends the "created" hint and marks the
    // project itself.
    AddDriver(std::move(driver), false);
    Update(kHintDriverCreated, added);
    SetModified(true);
}

void CDoc::AddDriver(std::unique_ptr<CDriverNode> driver, bool notify) {
    if (!driver) return;
    CDriverNode* added = driver.get();
    {
        auto lock = LockModel();
        m_model.AddDriver(std::move(driver));
    }
    if (!notify) return;
    Update(kHintDriverAdded, added);
    SetModified(true);
}

void CDoc::RemoveDriver(CDriverNode* driver) {
    Update(kHintDriverRemoved, driver);
    {
        auto lock = LockModel();
        // Catches a selection anywhere below the driver as well. It reads the selected node, so it
        // must run before the deletion.
        if (m_current && m_current->GetDriver() == driver) m_current = nullptr;
        m_model.Drivers().RemoveAndDelete(driver);
        if (m_model.Drivers().IsEmpty()) m_current = nullptr;
    }
    SetModified(true);
}

void CDoc::NewChannel(CDriverNode& driver) {
    if (!m_services.dialogs) return;
    if (driver.PluginType != kPluginNetwork && driver.PluginType != kPluginSerial) return;
    // Lasts until the method returns, so monitoring also stays paused while the channel is added.
    MonitorPause pause(*this);
    std::unique_ptr<CChannelNode> channel = m_services.dialogs->NewChannel(driver);
    if (!channel) return;
    // Sent before the move below, after which this pointer would be null; the views therefore see
    // the channel before the driver holds it.
    Update(kHintChannelCreated, channel.get());
    {
        auto lock = LockModel();
        driver.AddChannel(std::move(channel));
    }
    SetModified(true);
}

void CDoc::NewDevice(CChannelNode& channel) {
    if (!m_services.dialogs) return;
    MonitorPause pause(*this);
    std::unique_ptr<CDeviceNode> device = m_services.dialogs->NewDevice(channel);
    if (!device) return;
    Update(kHintDeviceCreated, device.get());
    {
        auto lock = LockModel();
        // The reference stays usable after the move, since only ownership passes to the channel.
        CDeviceNode& added = *device;
        channel.AddDevice(std::move(device));
        // A device that already has a unit keeps it; only one still without a unit gets one now.
        if (added.GetUnit() == kNoUnit) added.AttachUnit();
    }
    SetModified(true);
}

void CDoc::NewGroup(CDeviceNode& device) {
    if (!m_services.dialogs) return;
    MonitorPause pause(*this);
    std::unique_ptr<CGroupNode> group = m_services.dialogs->NewGroup(device);
    if (!group) return;
    Update(kHintGroupCreated, group.get());
    {
        auto lock = LockModel();
        device.AddGroup(std::move(group));
    }
    SetModified(true);
}

void CDoc::RemoveChannel(CChannelNode* channel) {
    Update(kHintChannelRemoved, channel);
    SetModified(true);
    auto lock = LockModel();
    if (m_current && m_current->GetChannel() == channel) m_current = nullptr;
    // The lock is held from above to the end, covering both the selection check and the deletion.
    channel->GetDriver()->RemoveChannel(channel, true);
}

void CDoc::RemoveDevice(CDeviceNode* device) {
    Update(kHintDeviceRemoved, device);
    SetModified(true);
    auto lock = LockModel();
    if (m_current && m_current->GetDevice() == device) m_current = nullptr;
    device->GetChannel()->RemoveDevice(device, true);
}

void CDoc::RemoveGroup(CGroupNode* group) {
    Update(kHintGroupRemoved, group);
    SetModified(true);
    auto lock = LockModel();
    // A plain comparison is enough, as only the group itself can be the selection here.
    if (m_current == group) m_current = nullptr;
    group->ClearTags(true);
    group->GetDevice()->Groups().RemoveAndDelete(group);
}

void CDoc::NewTag() {
    // Null when nothing is selected, or when the selection is a driver or channel; a device
    // passes, because it is a group node too.
    auto* owner = dynamic_cast<CGroupNode*>(m_current);
    if (!owner || !m_services.dialogs) return;
    MonitorPause pause(*this);
    std::unique_ptr<CTagItem> tag = m_services.dialogs->NewTag(*owner);
    if (!tag) return;
    // The closing null is for the views, which get a null-terminated array; the span of length 1
    // below keeps it from being added as a tag.
    CTagItem* const added[] = {tag.release(), nullptr};
    {
        auto lock = LockModel();
        owner->AddTags(std::span(added, 1));
    }
    Update(kHintTagsAdded, added);
    // Run again because the new tag may change the register usage; the result does not undo the
    // addition.
    ReportRegisterUsage();
    SetModified(true);
}

void CDoc::RemoveTags(std::span<CTagItem* const> tags) {
    auto* owner = dynamic_cast<CGroupNode*>(m_current);
    if (!owner) return;
    {
        auto lock = LockModel();
        owner->RemoveTags(tags, true);
    }
    // The tags are gone by now, so the hint carries their owner and has the views show it again.
    Update(owner->GetNodeType() == kNodeDevice ? kHintDeviceSelected : kHintGroupSelected, owner);
    SetModified(true);
}

void CDoc::SelectNode(CProjectNode* node) {
    m_current = node;
    // Null clears the selection without telling the views.
    if (node) Update(SelectedHint(*node), node);
}

void CDoc::AddVariable(std::unique_ptr<CTagItem> tag) {
    auto lock = LockModel();
    // Changes only the model: no hint is sent and the project is not marked modified, and the same
    // holds for RemoveVariable.
    m_model.AddVariable(std::move(tag));
}

void CDoc::RemoveVariable(CTagItem* tag) {
    auto lock = LockModel();
    m_model.RemoveVariable(tag);
}

}  // namespace velmora::tool
