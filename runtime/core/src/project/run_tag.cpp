/*
 * Loads a tag's configuration, keeps its live value and turns that value into text and snapshots.
 * Driver reads enter through UpdateValue, which brings a copy into the device's byte order and
 * UTF-8 and hands it to StoreValue, where it is compared and stored. Methods ending in Locked
 * expect the caller to hold the tag's lock. Each change of live state must end in ChangedLocked,
 * because readers compare the version to decide whether what they kept still holds. Scaling and
 * bit fields are applied when the value is shown, so the stored value stays raw.
 */
#include "project/run_tag.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <mutex>
#include <optional>

#include "command/master_writes.h"
#include "common/number_text.h"
#include "common/outside_text.h"
#include "common/tag_scaling.h"
#include "common/text_convert.h"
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

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

// One counter serves the whole process, so tags created on different threads still get different
// numbers. They follow creation order and are not read from the project.
int NextObjectId() {
    static std::atomic<int> next{1};
    return next.fetch_add(1);
}

bool IsBitFieldType(uint16_t type) {
    return type == kTypeWord || type == kTypeShort || type == kTypeDWord || type == kTypeLong;
}

// Relies on the numeric order of the type constants: renumbering them would change which tags are
// scaled.
bool IsScalableType(uint16_t type) { return type >= kTypeWord && type <= kTypeString; }

// Memory tags on coils and holding registers may be written.
int WritableForArea(int modbusType) {
    return modbusType == SLAVEKIT_AREA_COILS || modbusType == SLAVEKIT_AREA_HOLDING_REGISTERS ? 1 : 0;
}

// A Word 0x00A5 with mask 0xF0 and shift 4 shows "10". A Short is sign-extended to 32 bits first,
// so -1 under a full mask with shift 0 still shows "-1".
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

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

CRunTagDetails::CRunTagDetails() = default;
CRunTagDetails::~CRunTagDetails() = default;

// The context serves only for the first time stamp; later calls reach it through the owner, which
// must therefore outlive the tag.
CRunTag::CRunTag(CRunContext& context, CRunGroup& owner)
    : m_owner(owner), m_timeStamp(context.Now()), m_objectId(NextObjectId()) {}

CRunContext& CRunTag::Context() const { return m_owner.Context(); }

CRunTagDetails& CRunTag::Details() {
    if (!m_details) m_details = std::make_unique<CRunTagDetails>();
    return *m_details;
}

const std::string& CRunTag::Address() const { return m_details ? m_details->address : EmptyText(); }

const std::string& CRunTag::Description() const { return m_details ? m_details->description : EmptyText(); }

CRunTag::~CRunTag() {
    // The plug-in is told while the tag is still whole, and the device and its driver must still
    // exist at this point.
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
    const int enableSubAddr = ReadIntAttribute(doc, "EnableSubAddr");
    // Details are created only for settings that are present, as the getters answer with defaults
    // when there are none.
    if (enableSubAddr != 0) Details().enableSubAddr = enableSubAddr;
    std::string address = doc.GetAttribute("Address");
    if (!address.empty()) Details().address = std::move(address);
    if (enableSubAddr != 0) ReadSubAddress(doc);
    m_dataType = static_cast<uint16_t>(ReadIntAttribute(doc, "DataType"));
    // The live value carries its own type, which must be set even before the first read so that
    // formatting picks the right branch.
    m_value.Get().type = m_dataType;
    m_modbusType = ReadIntAttribute(doc, "ModbusType");
    m_modbusAddr = ReadIntAttribute(doc, "ModbusAddr");
    m_writable = ReadIntAttribute(doc, "Writable");
    ReadDescription(doc);
    m_saveToHistory = ReadIntAttribute(doc, "SaveToHistory");
    if (ReadIntAttribute(doc, "EnableScaling") != 0) {
        auto scaling = std::make_unique<CTagScaling>();
        scaling->LoadXml(doc);
        // An empty range has no conversion: such a tag is served unscaled.
        if (!scaling->HasEmptyRange()) Details().scaling = std::move(scaling);
    }
}

// Reduces both file forms to a mask and a shift. In a version 0 file SubAddress 5 gives mask 32
// and shift 5; in any other version SubAddress 240 is itself the mask and gives shift 4.
void CRunTag::ReadSubAddress(const CXmlDocument& doc) {
    const long long subAddress = TextToInteger(doc.GetAttribute("SubAddress"));
    CRunTagDetails& details = Details();
    if (Context().settings.Version == 0) {
        // Older files hold a bit number; one outside the 32 bits selects nothing.
        const bool inRange = subAddress >= 0 && subAddress < kMaskBits;
        details.mask = inRange ? 1u << subAddress : 0;
        details.shift = inRange ? static_cast<int>(subAddress) : 0;
        return;
    }
    details.mask = static_cast<uint32_t>(subAddress);
    // The trailing zeros of an empty mask would count 32, and shifting a 32-bit number that far is
    // undefined, so the shift is then 0.
    details.shift = details.mask == 0 ? 0 : std::countr_zero(details.mask);
}

void CRunTag::ReadDescription(const CXmlDocument& doc) {
    std::string description = doc.GetAttribute("Description");
    if (!description.empty()) Details().description = std::move(description);
}

void CRunTag::LoadVarXml(CXmlDocument& doc) {
    // No driver read may ever come for such a tag, so it is good from the start.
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
    ReadDescription(doc);
    m_saveToHistory = ReadIntAttribute(doc, "SaveToHistory");
    // Comes last because the initial value is parsed by the data type read above.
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
    // Takes the same way as a driver read, so the byte order of the owning device and the text
    // conversion apply, and a value that differs from the present one raises the tag-changed
    // event.
    UpdateValue(&initial.Get(), kQualityGood);
}

void CRunTag::RegisterHandle(SlaveDeviceHandle unit) {
    if (!unit || m_modbusType < 0 || m_modbusType > kLastArea || m_modbusAddr < 1 || m_modbusAddr > kLastAddress) {
        return;
    }
    // A tag holds at most one registration, so the old cell is freed first. The unit is remembered
    // only if the new registration succeeds, which leaves WithdrawHandle nothing to undo after a
    // failure.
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
    // A later tag may have registered at the same area and address. The cell is cleared only while
    // it still points here, otherwise the other tag would lose its registration.
    if (GetTagHandle(m_registeredUnit, area, address) == reinterpret_cast<SlaveTagHandle>(this)) {
        SetTagHandle(m_registeredUnit, area, address, 0);
    }
    m_registeredUnit = nullptr;
}

// A bad read, or one without a value, can change quality and value but leaves the time stamp alone
// and raises no tag-changed event. The lock must not be held on entry, since both branches take
// it.
void CRunTag::UpdateValue(const TagValue* value, uint16_t quality) {
    if (!value || quality == kQualityBad) {
        std::lock_guard lock(m_lock);
        // A device that stays unreachable leaves the state as the first bad read made it.
        const bool cleared = Context().settings.ResetValue && m_value.Get().value.raw != 0;
        const bool qualityChanged = m_quality != quality;
        m_quality = quality;
        if (cleared) ClearTagValue(m_value.Get());
        if (cleared || qualityChanged) ChangedLocked();
    } else {
        // Works on its own copy, so the caller's value stays as it was and the conversions run
        // outside the lock.
        OwnedTagValue ordered;
        CopyTagValue(ordered.Get(), *value);
        ApplyDeviceByteOrder(ordered.Get(), GetDevice().ByteOrder());
        TakeDeviceText(ordered.Get());
        StoreValue(ordered.Get(), quality);
    }
    FollowMasterWrites();
}

void CRunTag::TakeDeviceText(TagValue& value) {
    const std::string_view text = TagValueText(value);
    // Plain ASCII reads the same either way, so the encoding noted from an earlier text is kept.
    if (IsAscii(text)) return;
    const bool inUtf8 = IsValidUtf8(text);
    m_textInUtf8.store(inUtf8, std::memory_order_relaxed);
    if (!inUtf8) SetTagValueText(value, OutsideTextToUtf8(text));
}

bool CRunTag::StoreValue(const TagValue& value, uint16_t quality) {
    {
        std::lock_guard lock(m_lock);
        const bool qualityChanged = m_quality != quality;
        m_quality = quality;
        const bool valueChanged = StoreLocked(value);
        if (qualityChanged || valueChanged) ChangedLocked();
        // A change of quality alone moves the version but raises no event.
        if (!valueChanged) return false;
    }
    // The lock is released by now, so whatever the event sets off can read this tag.
    Context().NotifyTagChanged(ItemName());
    return true;
}

bool CRunTag::StoreLocked(const TagValue& value) {
    // An equal value keeps the old time stamp, which therefore tells when the value last changed
    // and not when it was last read.
    if (TagValuesEqual(value, m_value.Get())) return false;
    CopyTagValue(m_value.Get(), value);
    m_timeStamp = Context().Now();
    return true;
}

// The held lock keeps two writers from taking the same number, so a separate load and store are
// enough. After 4294967295 the next version is 1, as 0 is left out. The release store pairs with
// the acquire load in Version.
void CRunTag::ChangedLocked() {
    const uint32_t next = m_version.load(std::memory_order_relaxed) + 1;
    m_version.store(next == 0 ? 1 : next, std::memory_order_release);
}

// Quality and time stamp stay as they are; only the version shows that something changed.
void CRunTag::ResetValue() {
    std::lock_guard lock(m_lock);
    ClearTagValue(m_value.Get());
    ChangedLocked();
}

void CRunTag::InitCommStatus() {
    std::lock_guard lock(m_lock);
    SetValueFromInteger(m_value.Get(), 0);
    m_quality = kQualityGood;
    m_timeStamp = Context().Now();
    ChangedLocked();
}

void CRunTag::ApplyCommStatus(bool good) {
    // Looked up before the lock is taken, to keep the locked section short.
    const SlaveDeviceHandle unit = ServerUnit();
    {
        std::lock_guard lock(m_lock);
        const double status = ValueAsDouble(m_value.Get());
        // Only the steps from 0 to 1 and from 1 to 0 count. A repeated result returns early, so
        // time stamp, registers and event mark real transitions.
        const bool rise = status == 0 && good;
        const bool fall = status == 1 && !good;
        if (!rise && !fall) return;
        SetValueFromInteger(m_value.Get(), rise ? 1 : 0);
        m_quality = kQualityGood;
        m_timeStamp = Context().Now();
        ChangedLocked();
        // Masters watch the device through the status tag's register.
        if (unit) WriteServerRegistersLocked(unit);
    }
    // A status tag's ItemID already holds the whole path, and ItemName would put the device's full
    // name in front of it again.
    Context().NotifyTagChanged(m_name);
}

std::optional<double> CRunTag::EngineeringLocked() const {
    const CTagScaling* scaling = Scaling();
    const TagValue& value = m_value.Get();
    // Empty also for a type that cannot be scaled, such as a Boolean, even if the tag has a
    // scaling.
    if (!scaling || !IsScalableType(value.type)) return std::nullopt;
    return scaling->ToEngineering(ValueAsDouble(value));
}

bool CRunTag::ShowsNonFiniteLocked() const {
    const TagValue& value = m_value.Get();
    // With scaling the converted number is judged, since that is what readers see. A type that is
    // not scaled shows no number and counts as finite.
    if (Scaling()) {
        const std::optional<double> engineering = EngineeringLocked();
        return engineering && !std::isfinite(*engineering);
    }
    if (value.type == kTypeFloat) return !std::isfinite(value.value.floatValue);
    if (value.type == kTypeDouble) return !std::isfinite(value.value.doubleValue);
    return false;
}

uint16_t CRunTag::ServedQualityLocked() const {
    // Only the answer changes: a Float holding NaN is served with quality 0 while the stored
    // quality stays 192.
    if (m_quality == kQualityGood && ShowsNonFiniteLocked()) return kQualityBad;
    return m_quality;
}

std::string CRunTag::FormatLocked() const {
    const TagValue& value = m_value.Get();
    // Scaling takes precedence over a bit field. A scaled tag whose type cannot be scaled shows an
    // empty text.
    if (Scaling()) {
        const std::optional<double> engineering = EngineeringLocked();
        if (!engineering) return {};
        return value.type == kTypeDouble ? FormatGeneral(*engineering) : FormatFixed(*engineering, 6);
    }
    if (EnableSubAddr() != 0 && IsBitFieldType(value.type)) return FormatBitField(value, Mask(), Shift());
    return FormatPlain(value);
}

void CRunTag::FormatValue(std::string& text) const {
    std::lock_guard lock(m_lock);
    text = FormatLocked();
}

std::string CRunTag::ValueTextLocked() const {
    // With ResetValue on, any served quality other than good gives "0", for a String too.
    return ServedQualityLocked() == kQualityGood || !Context().settings.ResetValue ? FormatLocked() : "0";
}

void CRunTag::GetValueText(std::string& text) const {
    std::lock_guard lock(m_lock);
    text = ValueTextLocked();
}

void CRunTag::GetTimeStampText(std::string& text) const {
    std::lock_guard lock(m_lock);
    text = FormatRunLocalTime(m_timeStamp);
}

TagSnapshot CRunTag::SnapshotLocked() const {
    TagSnapshot snapshot;
    snapshot.value = m_value;
    snapshot.quality = ServedQualityLocked();
    snapshot.timeStamp = m_timeStamp;
    // Relaxed is enough because versions are written under the same lock, so the number belongs to
    // the value copied above.
    snapshot.version = m_version.load(std::memory_order_relaxed);
    return snapshot;
}

TagSnapshot CRunTag::Snapshot() const {
    std::lock_guard lock(m_lock);
    return SnapshotLocked();
}

TagSnapshot CRunTag::SnapshotWithText(std::string& valueText) const {
    std::lock_guard lock(m_lock);
    valueText = ValueTextLocked();
    return SnapshotLocked();
}

uint16_t CRunTag::Quality() const {
    std::lock_guard lock(m_lock);
    return m_quality;
}

// Writes the configuration and not the live value, so the tag's lock is not taken.
void CRunTag::SaveXml(CXmlDocument& doc) const {
    doc.AddElement("Tag");
    doc.SetAttribute("ID", m_objectId);
    doc.SetAttribute("ItemName", ItemName());
    doc.SetAttribute("ItemID", m_name);
    doc.SetAttribute("RegisterID", m_registerId);
    doc.SetAttribute("Address", Address());
    doc.SetAttribute("EnableSubAddr", EnableSubAddr());
    // Always written as the mask: SubAddress 5 from a version 0 file comes out as 32.
    doc.SetAttribute("SubAddress", std::to_string(Mask()));
    doc.SetAttribute("DataType", m_dataType);
    doc.SetAttribute("ModbusType", m_modbusType);
    doc.SetAttribute("ModbusAddr", m_modbusAddr);
    doc.SetAttribute("Writable", m_writable);
    doc.SetAttribute("Description", Description());
    doc.SetAttribute("SaveToHistory", m_saveToHistory);
    // Also 0 for a tag whose scaling was dropped on loading because its range was empty.
    doc.SetAttribute("EnableScaling", Scaling() ? 1 : 0);
    if (const CTagScaling* scaling = Scaling()) scaling->SaveXml(doc);
}

}  // namespace velmora
