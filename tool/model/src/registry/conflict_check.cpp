// Duplicate and overlapping Modbus server addresses of a tag.
#include <string>

#include "log/event_log.h"
#include "tag/tag_item.h"
#include "tag/tag_owner.h"
#include "text/tool_strings.h"

namespace velmora::tool {

// Registers the tag if its cell has no live tag, then logs each address it shares with another
// tag. A tag without an owner has no registry to check and passes.
bool CTagItem::CheckModbusConflicts() {
    if (!GetOwner()) return true;
    CModbusRegistry& registry = GetOwner()->GetRegistry();
    const UnitId unit = GetRegistryUnit();
    bool passed = true;
    const CTagItem* first = registry.GetTag(unit, ModbusType, ModbusAddr);
    if (!first) {
        registry.SetTagHandle(unit, ModbusType, ModbusAddr, Id());
        // Still no tag after the write means the cell was refused, for example at address 0, so
        // the tag is moved to a free place. The loop below then uses the new ModbusAddr.
        if (!registry.GetTag(unit, ModbusType, ModbusAddr)) PlaceModbusAddress();
    } else if (first != this) {
        LogEventFormat(kEventError, kStrAddressDuplicate,
                       {GetFullName(), first->GetFullName(), std::to_string(ModbusAddr)});
        passed = false;
    }
    // A tag of four registers at 100 tests 101, 102 and 103; strings are left out.
    for (int offset = 1; offset < GetRegisterCount() && DataType != kTypeString; ++offset) {
        const CTagItem* other = registry.GetTag(unit, ModbusType, ModbusAddr + offset);
        if (!other) continue;
        LogEventFormat(kEventError, kStrAddressOverlapping,
                       {GetFullName(), other->GetFullName(), std::to_string(ModbusAddr + offset)});
        passed = false;
    }
    return passed;
}

}  // namespace velmora::tool
