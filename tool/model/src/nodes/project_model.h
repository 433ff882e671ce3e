#pragma once
// The whole project as the tool holds it: root settings, the driver tree, the
// internal variables, the scripts, and the address registry and tag count
// that the nodes keep up to date. Changed on the user-interface thread.
#include <map>
#include <memory>
#include <vector>

#include "nodes/device_node.h"
#include "nodes/driver_node.h"
#include "nodes/node_list.h"
#include "projectfile/project_settings.h"
#include "registry/modbus_registry.h"
#include "script/script_list.h"

namespace velmora::tool {

class CProjectModel {
public:
    CProjectModel();
    // The drivers go first, then the variables, then the registry.
    ~CProjectModel();
    CProjectModel(const CProjectModel&) = delete;
    CProjectModel& operator=(const CProjectModel&) = delete;

    CProjectSettings Settings;
    CServerSettings Servers;

    CModbusRegistry& Registry() { return m_registry; }
    // Tags, internal variables and status tags that exist.
    int GetTagCount() const { return m_tagCount; }
    // Adds n (negative to subtract); answers n.
    int AddToTagCount(int n);

    // The registry unit of the station's low 8 bits, held for one more device.
    UnitId RetainStation(int deviceId);
    // One device less holds the unit; the last one gives it back to the
    // registry, with every registration in it.
    void ReleaseStation(UnitId unit);

    CNodeList<CDriverNode>& Drivers() { return m_drivers; }
    const CNodeList<CDriverNode>& Drivers() const { return m_drivers; }
    // Appends a driver made for this model; it becomes its own parent.
    void AddDriver(std::unique_ptr<CDriverNode> driver);
    CDeviceNode& Variables() { return *m_variables; }
    const CDeviceNode& Variables() const { return *m_variables; }
    // Owner set, inserted into the sorted list, counted.
    void AddVariable(std::unique_ptr<CTagItem> tag);
    // The same for many at once, in about n log n steps.
    void AddVariables(std::vector<std::unique_ptr<CTagItem>> tags);
    // Removed, deleted, uncounted; false when it is not a variable of the model.
    bool RemoveVariable(CTagItem* tag);
    CScriptList& Scripts() { return m_scripts; }
    const CScriptList& Scripts() const { return m_scripts; }

    // Calls fn(device) for every device of every channel of every driver, in tree order.
    template <class Fn>
    void ForEachDevice(Fn&& fn) const {
        for (CDriverNode* driver : m_drivers)
            for (CChannelNode* channel : driver->Channels())
                for (CDeviceNode* device : channel->Devices()) fn(*device);
    }

private:
    CModbusRegistry m_registry;
    int m_tagCount = 0;
    std::map<UnitId, int> m_unitHolders;
    std::unique_ptr<CDeviceNode> m_variables;
    CNodeList<CDriverNode> m_drivers;
    CScriptList m_scripts;
};

}  // namespace velmora::tool
