// Placing a tag on free Modbus server addresses.
#include <optional>
#include <string>

#include "log/event_log.h"
#include "tag/tag_item.h"
#include "tag/tag_owner.h"
#include "text/tool_strings.h"

namespace velmora::tool {
namespace {

constexpr int kNextCandidate = 0;  // a found tag sends the scan on past the claim's own width

bool IsSingleRegisterType(int dataType) {
    return dataType == kTypeBoolean || dataType == kTypeWord || dataType == kTypeShort;
}

// None, String and Time: the two- and four-register claims neither place them
// nor count their registers.
bool IsUnplacedType(int dataType) { return dataType == kTypeNone || dataType == kTypeString || dataType == kTypeTime; }

// How many registers a registered tag covers, as the single-address claim counts
// them (a scaled Boolean, Word or Short takes two) or as the wider claims do.
int CoveredWidth(const CTagItem& tag, bool singleClaim) {
    if (IsSingleRegisterType(tag.DataType)) return singleClaim && tag.EnableScaling ? 2 : 1;
    if (IsUnplacedType(tag.DataType)) return singleClaim ? 1 : kNextCandidate;
    return tag.GetRegisterCount();
}

class CAddressClaim {
public:
    CAddressClaim(CTagItem& tag, UnitId unit, int width, std::string messageName)
        : m_tag(tag), m_registry(tag.GetOwner()->GetRegistry()), m_unit(unit), m_width(width),
          m_messageName(std::move(messageName)) {}

    // Scans from the tag's address upwards, then from 1 up to it.
    bool Run(const std::string& typeName, std::optional<int> before) {
        const int start = m_tag.ModbusAddr >= 1 && m_tag.ModbusAddr <= CModbusRegistry::kHighestAddress
                              ? m_tag.ModbusAddr
                              : 1;
        const int firstPassEnd = m_width == 1 ? CModbusRegistry::kHighestAddress + 1 : CModbusRegistry::kHighestAddress;
        std::optional<int> taken = Scan(start, firstPassEnd);
        if (!taken) taken = Scan(1, start);
        if (!taken) {
            m_tag.ModbusAddr = start;
            LogEventFormat(kEventError, kStrRegisterFull, {typeName, m_messageName});
            return false;
        }
        m_tag.ModbusAddr = *taken;
        m_registry.SetTagHandle(m_unit, m_tag.ModbusType, *taken, m_tag.Id());
        if (before && *taken != *before) {
            LogEventFormat(kEventInfo, kStrAddressAdjusted, {m_messageName, typeName, std::to_string(*taken)});
        }
        return true;
    }

private:
    const CTagItem* TagAt(int address) const { return m_registry.GetTag(m_unit, m_tag.ModbusType, address); }

    std::optional<int> Scan(int from, int end) const {
        for (int a = from; a < end;) {
            if (const std::optional<int> next = PastRegisteredTag(a)) {
                a = *next;
            } else if (IsCovered(a)) {
                a += m_width;
            } else {
                return a;
            }
        }
        return std::nullopt;
    }

    // The candidate after the highest tag registered within a .. a + width - 1.
    std::optional<int> PastRegisteredTag(int a) const {
        for (int address = a + m_width - 1; address >= a; --address) {
            const CTagItem* found = TagAt(address);
            if (!found) continue;
            const int width = CoveredWidth(*found, m_width == 1);
            return width == kNextCandidate ? a + m_width : address + width;
        }
        return std::nullopt;
    }

    // A register below the candidate still belongs to a wider tag.
    bool IsCovered(int a) const {
        if (const CTagItem* below = TagAt(a - 1); below && CoveredWidth(*below, m_width == 1) >= 2) return true;
        for (int distance = 1; distance <= 3; ++distance) {
            if (const CTagItem* below = TagAt(a - distance); below && below->DataType == kTypeDouble) return true;
        }
        return false;
    }

    CTagItem& m_tag;
    CModbusRegistry& m_registry;
    UnitId m_unit;
    int m_width;
    std::string m_messageName;
};

// The tag's Modbus type as messages name it, in the language set.
std::string TypeName(const CTagItem& tag) {
    std::string name;
    tag.GetModbusTypeName(name);
    return TranslateToolText(name);
}

}  // namespace

UnitId CTagItem::GetRegistryUnit() const {
    if (!GetOwner()) return kNoUnit;
    if (IsVariable()) return GetOwner()->GetRegistry().AddUnit(ModbusID);
    return GetOwner()->GetUnit();
}

void CTagItem::RegisterModbusAddress(std::optional<int> before) {
    if (GetOwner()) ClaimModbusAddress(GetRegistryUnit(), TypeName(*this), before);
}

bool CTagItem::ClaimModbusAddress(UnitId unit, const std::string& typeName, std::optional<int> before) {
    if (!GetOwner()) return false;
    const std::string name = GetOwner()->IsCommStatusTag(*this) ? Name : GetFullName();
    return CAddressClaim(*this, unit, 1, name).Run(typeName, before);
}

void CTagItem::RegisterModbusRange(std::optional<int> before) {
    if (!GetOwner()) return;
    if (IsSingleRegisterType(DataType)) {
        RegisterModbusAddress(before);
        return;
    }
    if (IsUnplacedType(DataType)) return;
    CAddressClaim(*this, GetRegistryUnit(), GetRegisterCount(), Name).Run(TypeName(*this), before);
}

void CTagItem::PlaceModbusAddress() {
    if (ModbusType == kModbusCoils || ModbusType == kModbusInputs) {
        RegisterModbusAddress();
    } else {
        RegisterModbusRange();
    }
}

void CTagItem::EnterModbusAddress() {
    if (!GetOwner()) return;
    CModbusRegistry& registry = GetOwner()->GetRegistry();
    const UnitId unit = GetRegistryUnit();
    if (registry.GetTagHandle(unit, ModbusType, ModbusAddr) == kNoTag) registry.SetTagHandle(unit, ModbusType, ModbusAddr, Id());
}

void CTagItem::ReleaseModbusAddress() {
    if (!GetOwner()) return;
    CModbusRegistry& registry = GetOwner()->GetRegistry();
    const UnitId unit = IsVariable() ? registry.UnitOfStation(ModbusID) : GetOwner()->GetUnit();
    if (registry.GetTagHandle(unit, ModbusType, ModbusAddr) == Id()) {
        registry.SetTagHandle(unit, ModbusType, ModbusAddr, kNoTag);
    }
}

void CTagItem::StoreModbusAddress() {
    if (GetOwner()) GetOwner()->GetRegistry().SetTagHandle(GetRegistryUnit(), ModbusType, ModbusAddr, Id());
}

}  // namespace velmora::tool
