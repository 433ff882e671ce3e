#include "project/run_tag.h"

#include <atomic>
#include <bit>

#include "common/number_text.h"
#include "common/tag_scaling.h"
#include "common/time_text.h"
#include "common/xml_attributes.h"
#include "common/xml_document.h"
#include "project/byte_order.h"
#include "project/run_context.h"
#include "project/run_device.h"
#include "project/run_driver.h"
#include "project/value_convert.h"

namespace velmora {
namespace {

constexpr int kLastArea = SLAVEKIT_AREA_HOLDING_REGISTERS;
constexpr int kLastAddress = 65535;
constexpr int kMaskBits = 32;

int NextObjectId() {
    static std::atomic<int> next{1};
    return next.fetch_add(1);
}

bool IsBitFieldType(uint16_t type) {
    return type == kTypeWord || type == kTypeShort || type == kTypeDWord || type == kTypeLong;
}

bool IsScalableType(uint16_t type) { return type >= kTypeWord && type <= kTypeString; }

// Memory tags on coils and holding registers may be written.
int WritableForArea(int modbusType) {
    return modbusType == SLAVEKIT_AREA_COILS || modbusType == SLAVEKIT_AREA_HOLDING_REGISTERS ? 1 : 0;
}

std::string FormatBitField(const TagValue& value, uint32_t mask, int shift) {
    const uint32_t bits = value.type == kTypeShort ? static_cast<uint32_t>(static_cast<int32_t>(value.value.shortValue))
                          : value.type == kTypeWord ? value.value.word
                                                    : value.value.dword;
    const uint32_t field = (bits & mask) >> shift;
    if (value.type == kTypeWord || value.type == kTypeDWord) return std::to_string(field);
    return std::to_string(static_cast<int32_t>(field));
}

std::string FormatPlain(const TagValue& value) {
    switch (value.type) {
    case kTypeBoolean:
        return std::to_string(value.value.boolean);
    case kTypeWord:
        return std::to_string(value.value.word);
    case kTypeShort:
        return std::to_string(value.value.shortValue);
    case kTypeDWord:
        return std::to_string(value.value.dword);
    case kTypeLong:
        return std::to_string(value.value.longValue);
    case kTypeFloat:
        return FormatFixed(value.value.floatValue, 6);
    case kTypeDouble:
        return FormatGeneral(value.value.doubleValue);
    case kTypeString:
        return std::string(TagValueText(value));
    default:
        return {};
    }
}

}  // namespace

CRunTag::CRunTag(CRunContext& context, CRunGroup& owner)
    : m_context(context), m_owner(owner), m_objectId(NextObjectId()), m_timeStamp(context.Now()) {}

CRunTag::~CRunTag() {
    if (m_driverTagHandle != 0) {
        CRunDriver* driver = GetDevice().GetDriver();
        if (driver && driver->Plugin()) driver->Plugin()->RemoveTag(*this);
        m_driverTagHandle = 0;
    }
    WithdrawHandle();
}

CRunDevice& CRunTag::GetDevice() const { return *m_owner.GetDevice(); }

bool CRunTag::IsMemoryTag() const { return m_owner.IsVariables(); }

std::string CRunTag::ItemName() const { return IsMemoryTag() ? m_name : m_owner.GetFullName() + m_name; }

void CRunTag::LoadXml(CXmlDocument& doc) {
    m_name = doc.GetAttribute("ItemID");
    m_registerId = ReadIntAttribute(doc, "RegisterID");
    m_enableSubAddr = ReadIntAttribute(doc, "EnableSubAddr");
    m_address = doc.GetAttribute("Address");
    if (m_enableSubAddr != 0) ReadSubAddress(doc);
    m_dataType = static_cast<uint16_t>(ReadIntAttribute(doc, "DataType"));
    m_value.Get().type = m_dataType;
    m_modbusType = ReadIntAttribute(doc, "ModbusType");
    m_modbusAddr = ReadIntAttribute(doc, "ModbusAddr");
    m_writable = ReadIntAttribute(doc, "Writable");
    m_description = doc.GetAttribute("Description");
    m_saveToHistory = ReadIntAttribute(doc, "SaveToHistory");
    if (ReadIntAttribute(doc, "EnableScaling") != 0) {
        m_scaling = std::make_unique<CTagScaling>();
        m_scaling->LoadXml(doc);
    }
}

void CRunTag::ReadSubAddress(const CXmlDocument& doc) {
    const long long subAddress = TextToInteger(doc.GetAttribute("SubAddress"));
    if (m_context.settings.Version == 0) {
        // Older files hold a bit number; one outside the 32 bits selects nothing.
        const bool inRange = subAddress >= 0 && subAddress < kMaskBits;
        m_mask = inRange ? 1u << subAddress : 0;
        m_shift = inRange ? static_cast<int>(subAddress) : 0;
        return;
    }
    m_mask = static_cast<uint32_t>(subAddress);
    m_shift = m_mask == 0 ? 0 : std::countr_zero(m_mask);
}

void CRunTag::LoadVarXml(CXmlDocument& doc) {
    m_quality = kQualityGood;
    m_name = doc.GetAttribute("ItemID");
    m_dataType = static_cast<uint16_t>(ReadIntAttribute(doc, "DataType"));
    m_value.Get().type = m_dataType;
    const std::string initial = doc.GetAttribute("Value");
    // A missing ModbusID reads as unit 1, as the configuration tool reads it.
    if (!doc.GetAttribute("ModbusID").empty()) m_modbusId = static_cast<uint8_t>(ReadIntAttribute(doc, "ModbusID"));
    m_modbusType = ReadIntAttribute(doc, "ModbusType");
    m_modbusAddr = ReadIntAttribute(doc, "ModbusAddr");
    m_writable = WritableForArea(m_modbusType);
    m_description = doc.GetAttribute("Description");
    m_saveToHistory = ReadIntAttribute(doc, "SaveToHistory");
    if (!initial.empty()) SetInitialValue(initial);
}

void CRunTag::SetInitialValue(const std::string& text) {
    m_registerId = 1;
    OwnedTagValue initial(m_dataType);
    if (m_dataType == kTypeString) {
        SetTagValueText(initial.Get(), text);
    } else {
        SetValueFromNumberText(initial.Get(), text);
    }
    UpdateValue(&initial.Get(), kQualityGood);
}

void CRunTag::RegisterHandle(SlaveDeviceHandle unit) {
    if (!unit || m_modbusType < 0 || m_modbusType > kLastArea || m_modbusAddr < 1 || m_modbusAddr > kLastAddress) {
        return;
    }
    WithdrawHandle();
    if (SetTagHandle(unit, static_cast<uint16_t>(m_modbusType), static_cast<uint16_t>(m_modbusAddr),
                     reinterpret_cast<SlaveTagHandle>(this))) {
        m_registeredUnit = unit;
    }
}

void CRunTag::WithdrawHandle() {
    if (!m_registeredUnit) return;
    const auto area = static_cast<uint16_t>(m_modbusType);
    const auto address = static_cast<uint16_t>(m_modbusAddr);
    if (GetTagHandle(m_registeredUnit, area, address) == reinterpret_cast<SlaveTagHandle>(this)) {
        SetTagHandle(m_registeredUnit, area, address, 0);
    }
    m_registeredUnit = nullptr;
}

void CRunTag::UpdateValue(const TagValue* value, uint16_t quality) {
    if (!value || quality == kQualityBad) {
        std::lock_guard lock(m_lock);
        m_quality = quality;
        if (m_context.settings.ResetValue) ClearTagValue(m_value.Get());
        return;
    }
    OwnedTagValue ordered;
    CopyTagValue(ordered.Get(), *value);
    ApplyDeviceByteOrder(ordered.Get(), GetDevice().ByteOrder());
    StoreValue(ordered.Get(), quality);
}

bool CRunTag::StoreValue(const TagValue& value, uint16_t quality) {
    {
        std::lock_guard lock(m_lock);
        m_quality = quality;
        if (!StoreLocked(value)) return false;
    }
    m_context.NotifyTagChanged(ItemName());
    return true;
}

bool CRunTag::StoreLocked(const TagValue& value) {
    if (TagValuesEqual(value, m_value.Get())) return false;
    CopyTagValue(m_value.Get(), value);
    m_timeStamp = m_context.Now();
    return true;
}

void CRunTag::ResetValue() {
    std::lock_guard lock(m_lock);
    ClearTagValue(m_value.Get());
}

void CRunTag::InitCommStatus() {
    std::lock_guard lock(m_lock);
    SetValueFromInteger(m_value.Get(), 0);
    m_quality = kQualityGood;
    m_timeStamp = m_context.Now();
}

void CRunTag::ApplyCommStatus(bool good) {
    {
        std::lock_guard lock(m_lock);
        const double status = ValueAsDouble(m_value.Get());
        const bool rise = status == 0 && good;
        const bool fall = status == 1 && !good;
        if (!rise && !fall) return;
        SetValueFromInteger(m_value.Get(), rise ? 1 : 0);
        m_quality = kQualityGood;
        m_timeStamp = m_context.Now();
    }
    m_context.NotifyTagChanged(m_name);
}

std::string CRunTag::FormatLocked() const {
    const TagValue& value = m_value.Get();
    if (m_scaling) {
        if (!IsScalableType(value.type)) return {};
        const double engineering = m_scaling->ToEngineering(ValueAsDouble(value));
        return value.type == kTypeDouble ? FormatGeneral(engineering) : FormatFixed(engineering, 6);
    }
    if (m_enableSubAddr != 0 && IsBitFieldType(value.type)) return FormatBitField(value, m_mask, m_shift);
    return FormatPlain(value);
}

void CRunTag::FormatValue(std::string& text) const {
    std::lock_guard lock(m_lock);
    text = FormatLocked();
}

void CRunTag::GetValueText(std::string& text) const {
    std::lock_guard lock(m_lock);
    text = m_quality == kQualityGood || !m_context.settings.ResetValue ? FormatLocked() : "0";
}

void CRunTag::GetTimeStampText(std::string& text) const {
    std::lock_guard lock(m_lock);
    text = FormatRunLocalTime(m_timeStamp);
}

TagSnapshot CRunTag::Snapshot() const {
    TagSnapshot snapshot;
    std::lock_guard lock(m_lock);
    snapshot.value = m_value;
    snapshot.quality = m_quality;
    snapshot.timeStamp = m_timeStamp;
    return snapshot;
}

uint16_t CRunTag::Quality() const {
    std::lock_guard lock(m_lock);
    return m_quality;
}

void CRunTag::SaveXml(CXmlDocument& doc) const {
    doc.AddElement("Tag");
    doc.SetAttribute("ID", m_objectId);
    doc.SetAttribute("ItemName", ItemName());
    doc.SetAttribute("ItemID", m_name);
    doc.SetAttribute("RegisterID", m_registerId);
    doc.SetAttribute("Address", m_address);
    doc.SetAttribute("EnableSubAddr", m_enableSubAddr);
    doc.SetAttribute("SubAddress", std::to_string(m_mask));
    doc.SetAttribute("DataType", m_dataType);
    doc.SetAttribute("ModbusType", m_modbusType);
    doc.SetAttribute("ModbusAddr", m_modbusAddr);
    doc.SetAttribute("Writable", m_writable);
    doc.SetAttribute("Description", m_description);
    doc.SetAttribute("SaveToHistory", m_saveToHistory);
    doc.SetAttribute("EnableScaling", m_scaling ? 1 : 0);
    if (m_scaling) m_scaling->SaveXml(doc);
}

}  // namespace velmora
