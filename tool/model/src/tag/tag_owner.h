#pragma once
// What a tag needs of the node whose list holds it: a group or device node,
// or the document's internal-variable device. The owner outlives its tags.
#include <string>

#include "registry/modbus_registry.h"

namespace velmora::tool {

class CTagItem;
struct CRegisterDef;

class ITagOwner {
public:
    virtual ~ITagOwner() = default;

    // Node names each followed by ".", as in "Driver1.Channel_1.Device1.".
    virtual std::string GetFullName() const = 0;
    // True for the internal-variable device.
    virtual bool IsVariableDevice() const = 0;
    // True when the tag is this device's communication status tag.
    virtual bool IsCommStatusTag(const CTagItem& tag) const = 0;
    // The registry unit of the device's station; kNoUnit when none.
    virtual UnitId GetUnit() const = 0;
    // The register definition of the owner's driver; null when the driver defines none.
    virtual const CRegisterDef* FindRegisterById(int regId) const = 0;
    virtual CModbusRegistry& GetRegistry() const = 0;
};

}  // namespace velmora::tool
