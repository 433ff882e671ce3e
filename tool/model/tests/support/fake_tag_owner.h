#pragma once
// A device node stand-in for tag tests: its full name, unit, register
// definitions and the registry it places tags in.
#include <string>
#include <vector>

#include "registry/modbus_registry.h"
#include "tag/register_def.h"
#include "tag/tag_item.h"
#include "tag/tag_owner.h"

namespace velmora::tool::testing {

class FakeTagOwner : public ITagOwner {
public:
    FakeTagOwner(CModbusRegistry& registry, std::string fullName, int deviceId)
        : m_registry(registry), m_fullName(std::move(fullName)), m_unit(registry.AddUnit(deviceId)) {}
    // The internal-variable device: no name, no unit of its own.
    explicit FakeTagOwner(CModbusRegistry& registry) : m_registry(registry), m_variables(true) {}

    std::string GetFullName() const override { return m_fullName; }
    bool IsVariableDevice() const override { return m_variables; }
    bool IsCommStatusTag(const CTagItem& tag) const override { return &tag == statusTag; }
    UnitId GetUnit() const override { return m_unit; }
    const CRegisterDef* FindRegisterById(int regId) const override {
        for (const CRegisterDef& definition : registers) {
            if (definition.RegID == regId) return &definition;
        }
        return nullptr;
    }
    CModbusRegistry& GetRegistry() const override { return m_registry; }

    std::vector<CRegisterDef> registers;
    const CTagItem* statusTag = nullptr;

private:
    CModbusRegistry& m_registry;
    std::string m_fullName;
    bool m_variables = false;
    UnitId m_unit = kNoUnit;
};

}  // namespace velmora::tool::testing
