/*
 * Runs one register checker over the whole model, device by device, and copies the resulting block
 * sizes into each device node.
 */
#include "document/register_usage.h"

#include <vector>

#include "nodes/project_model.h"
#include "registry/register_check.h"
#include "tag/tag_item.h"

namespace velmora::tool {

bool ReportRegisterUsage(CProjectModel& model) {
    CRegisterCheck check(model.Registry());
    model.ForEachDevice([&check](CDeviceNode& device) {
        std::vector<CTagItem*> tags(device.Tags().begin(), device.Tags().end());
        // Tags of groups join the device's own, because one device's blocks and address conflicts
        // span them all.
        for (const CGroupNode* group : device.Groups()) tags.insert(tags.end(), group->Tags().begin(), group->Tags().end());
        const CRegisterCheck::BlockSizes sizes = check.CheckDevice(device.GetUnit(), device.DeviceID, tags);
        device.BO = sizes[kModbusCoils];
        device.BI = sizes[kModbusInputs];
        device.AI = sizes[kModbusInputRegisters];
        device.AO = sizes[kModbusHoldingRegisters];
    });
    // The flag is read after the walk, once the checker has seen every device.
    model.Settings.SaveHistory = check.HistoryFlag() ? 1 : 0;
    return check.Finish();
}

}  // namespace velmora::tool
