/*
 * Each function here makes one node or tag, fills in its fields, hands it to its parent and
 * returns a reference to the object the parent then holds. A test builds a tree from the top down
 * by passing each result to the next call: driver, channel, device, group, tag. Tags take part of
 * their data from the driver above them, so the order matters.
 */
#pragma once
// Builds project trees in tests the way the dialogs do: nodes appended to
// their parents, tags added to their owners and counted.
#include <memory>
#include <string>

#include "nodes/project_model.h"
#include "tag/tag_item.h"

namespace velmora::tool::testing {

inline CDriverNode& AddDriver(CProjectModel& model, const std::string& name, const std::string& plugin) {
    auto driver = std::make_unique<CDriverNode>(model);
    driver->Name = name;
    driver->PluginName = plugin;
    driver->LoadProtocol();
    // Taken before the move, which leaves the unique_ptr null. The node itself stays at its
    // address, so the reference remains good as long as the model keeps the driver.
    CDriverNode& made = *driver;
    model.AddDriver(std::move(driver));
    return made;
}

inline CChannelNode& AddChannel(CDriverNode& driver, const std::string& name) {
    // The driver makes the channel itself, unlike the other nodes, which are built here directly.
    std::unique_ptr<CChannelNode> channel = driver.CreateChannel();
    channel->Name = name;
    CChannelNode& made = *channel;
    driver.AddChannel(std::move(channel));
    return made;
}

inline CDeviceNode& AddDevice(CChannelNode& channel, const std::string& name, int deviceId) {
    auto device = std::make_unique<CDeviceNode>(channel.Model());
    device->Name = name;
    device->DeviceID = deviceId;
    CDeviceNode& made = *device;
    channel.AddDevice(std::move(device));
    // Runs only after the channel has been given the device, unlike the other steps, which come
    // before the handover.
    made.AttachUnit();
    return made;
}

inline CGroupNode& AddGroup(CDeviceNode& device, const std::string& name) {
    auto group = std::make_unique<CGroupNode>(device.Model());
    group->Name = name;
    CGroupNode& made = *group;
    device.AddGroup(std::move(group));
    return made;
}

// A tag of the register kind, served at the Modbus type and address.
inline CTagItem& AddTag(CGroupNode& owner, const std::string& name, int registerId, const std::string& address,
                        int dataType, int modbusType, int modbusAddr) {
    auto tag = std::make_unique<CTagItem>();
    tag->Name = name;
    tag->RegisterID = registerId;
    tag->Address = address;
    tag->DataType = dataType;
    tag->ModbusType = modbusType;
    tag->ModbusAddr = modbusAddr;
    // With no driver above the group, or no definition for registerId, the three fields keep the
    // values of a new tag.
    if (const CDriverNode* driver = owner.GetDriver()) {
        if (const CRegisterDef* definition = driver->FindRegisterById(registerId)) {
            tag->RegisterName = definition->RegName;
            tag->Writable = definition->Writable;
            tag->Digital = definition->IsDigital;
        }
    }
    CTagItem& made = *tag;
    // AddTags takes a range of raw pointers, so the unique_ptr gives the tag up here and no longer
    // frees it.
    CTagItem* const tags[] = {tag.release()};
    owner.AddTags(tags);
    // Comes after the tag has been added, so the check runs on a tag that its owner already holds.
    made.CheckModbusConflicts();
    return made;
}

inline CTagItem& AddVariable(CProjectModel& model, const std::string& name, int dataType, int modbusType,
                             int modbusAddr, const std::string& value = "") {
    auto tag = std::make_unique<CTagItem>();
    tag->Name = name;
    tag->DataType = dataType;
    tag->ModbusType = modbusType;
    tag->ModbusAddr = modbusAddr;
    tag->Value = value;
    CTagItem& made = *tag;
    model.AddVariable(std::move(tag));
    made.CheckModbusConflicts();
    return made;
}

}  // namespace velmora::tool::testing
