#pragma once
// The runtime's copy of one tag: a device tag, a memory tag (owned by the
// variables device) or a device's communication status tag. Value, quality and
// time stamp are guarded by the tag's own lock.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "project/tag_lock.h"
#include "project/tag_value.h"
#include "slavekit/slavekit.h"

namespace velmora {

class CMasterWrites;
class CRunContext;
class CRunDevice;
class CRunGroup;
class CTagScaling;
class CXmlDocument;

// A consistent copy of a tag's live state.
struct TagSnapshot {
    OwnedTagValue value;
    uint16_t quality = kQualityUncertain;
    std::chrono::system_clock::time_point timeStamp;
    uint32_t version = 0;  // the tag's Version() that this state belongs to
};

// What only some tags have: device tags their address, bit field and scaling,
// any tag a description. Kept apart, so that a plain memory tag stays small.
struct CRunTagDetails {
    std::string address;
    std::string description;
    std::unique_ptr<CTagScaling> scaling;
    uint32_t mask = 0;
    int shift = 0;
    int enableSubAddr = 0;

    CRunTagDetails();
    ~CRunTagDetails();
};

class CRunTag {
public:
    // The context is the owner's.
    CRunTag(CRunContext& context, CRunGroup& owner);
    // Removes the tag from its driver when it still has a plug-in handle, and
    // withdraws its slavekit registration when the cell still holds this tag.
    virtual ~CRunTag();
    CRunTag(const CRunTag&) = delete;
    CRunTag& operator=(const CRunTag&) = delete;

    // Device tag element.
    void LoadXml(CXmlDocument& doc);
    // Memory or status tag element; a non-empty Value becomes the initial value.
    void LoadVarXml(CXmlDocument& doc);
    // Registers this tag at its first register in the unit; nothing without a
    // unit or outside areas 0-3 and addresses 1-65535.
    void RegisterHandle(SlaveDeviceHandle unit);

    // Driver read: stores the quality; a missing value or quality 0 clears the
    // value when the project's ResetValue is set; a good value is put into the
    // device's byte order and stored when it differs.
    void UpdateValue(const TagValue* value, uint16_t quality);
    // True when the device's String last came in UTF-8; texts written to the
    // device then go in UTF-8, else in the code page of the runtime's language.
    bool TextInUtf8() const { return m_textInUtf8.load(std::memory_order_relaxed); }
    // Stores the quality; when the value differs, stores it with a new time stamp
    // and raises the tag-changed event. True when the value changed.
    bool StoreValue(const TagValue& value, uint16_t quality);
    // Clears the value to zero, keeping its type.
    void ResetValue();
    // Status tag: 0 becomes 1 when good, 1 becomes 0 when not good; a change is
    // written into the tag's register.
    void ApplyCommStatus(bool good);
    // Status tag after loading: value 0, quality 192, new time stamp.
    void InitCommStatus();

    void FormatValue(std::string& text) const;
    // FormatValue when the served quality is 192 or ResetValue is off, else "0".
    void GetValueText(std::string& text) const;
    // Local time "%d-%02d-%02dT%02d:%02d:%02d".
    void GetTimeStampText(std::string& text) const;
    // Appends a "Tag" element at the document's position.
    void SaveXml(CXmlDocument& doc) const;

    // Modbus server side.
    // Registers the tag spans: Boolean 1, Word and Short 1 (2 with scaling),
    // DWord, Long and Float 2, Double 4, String 128, any other type 1.
    int GetRegisterCount() const;
    // Stores the value with quality 192; when it changed, raises the tag-changed
    // event and writes the tag's registers in its server unit.
    void SetServerValue(const TagValue& value);
    // A memory tag's value set by a script: stored as it is (quality, time stamp
    // and event untouched) and written to its registers as SetServerValue writes
    // them. Nothing without a unit or for a String.
    void StoreMemoryValue(const TagValue& value);
    // Writes the current value into the tag's registers in its server unit, as
    // SetServerValue writes them; nothing without a unit.
    void WriteServerRegisters() const;
    // The registers of the current value, as a master would read them from the
    // tag's own memory; none unless the value is good, unscaled and unmasked.
    std::optional<std::vector<uint16_t>> CurrentRegisters() const;
    // What masters wrote into this device tag's registers; kept by the command
    // worker, ended by the tag's reads.
    CMasterWrites& MasterWrites();
    // The unit serving the tag's registers: its ModbusID's for a memory tag, its
    // own device's for any other tag; none when there is none.
    SlaveDeviceHandle ServerUnit() const;
    // Builds the value a master wrote into the tag's registers, in the device's
    // write order; `start` is the address of values[0], counted from 1. False
    // when the written registers do not cover the whole tag.
    bool ValueFromRegisters(int start, std::span<const uint16_t> values, TagValue& output) const;

    // The state as readers are served it: a value shown as no finite number
    // (NaN or infinite, scaled or not) has quality 0 instead of 192.
    TagSnapshot Snapshot() const;
    // Snapshot with the text of GetValueText, both taken under one lock.
    TagSnapshot SnapshotWithText(std::string& valueText) const;
    // The quality as stored, whatever the value (the status rule reads it).
    uint16_t Quality() const;
    // Moves on with every change of value, quality or time stamp (never 0). A
    // reader that kept what a snapshot of this version gave may compare it
    // without taking the tag's lock.
    uint32_t Version() const { return m_version.load(std::memory_order_acquire); }

    const std::string& Name() const { return m_name; }
    // The Name for a memory tag, else the owner's full name followed by the Name.
    std::string ItemName() const;
    bool IsMemoryTag() const;
    CRunGroup& Owner() const { return m_owner; }
    CRunDevice& GetDevice() const;

    int Writable() const { return m_writable; }
    int RegisterID() const { return m_registerId; }
    const std::string& Address() const;
    int EnableSubAddr() const { return m_details ? m_details->enableSubAddr : 0; }
    uint32_t Mask() const { return m_details ? m_details->mask : 0; }
    int Shift() const { return m_details ? m_details->shift : 0; }
    uint16_t DataType() const { return m_dataType; }
    int ModbusType() const { return m_modbusType; }
    int ModbusAddr() const { return m_modbusAddr; }
    uint8_t ModbusID() const { return m_modbusId; }
    const std::string& Description() const;
    int SaveToHistory() const { return m_saveToHistory; }
    const CTagScaling* Scaling() const { return m_details ? m_details->scaling.get() : nullptr; }

    // The plug-in's tag handle, 0 while the tag is not created in it.
    uintptr_t DriverTagHandle() const { return m_driverTagHandle; }
    void SetDriverTagHandle(uintptr_t handle) { m_driverTagHandle = handle; }

private:
    CRunContext& Context() const;
    // The details, made on first use.
    CRunTagDetails& Details();
    // Writes the value into the tag's registers in the unit, under the held lock.
    void WriteServerRegistersLocked(SlaveDeviceHandle unit) const;
    // The value in engineering units; none without scaling or for a type that is not scaled.
    std::optional<double> EngineeringLocked() const;
    // True when the number the tag shows is NaN or infinite.
    bool ShowsNonFiniteLocked() const;
    uint16_t ServedQualityLocked() const;
    std::string FormatLocked() const;
    std::string ValueTextLocked() const;
    TagSnapshot SnapshotLocked() const;
    // Stores under the held lock; true when the value changed.
    bool StoreLocked(const TagValue& value);
    // Under the held lock, once value, quality or time stamp changed.
    void ChangedLocked();
    // A device's String may be in the code page of the plant's language: it is
    // made UTF-8, and the tag notes which of the two came (plain ASCII tells neither).
    void TakeDeviceText(TagValue& value);
    // A driver read tells the record of master writes what the device shows.
    void FollowMasterWrites();
    void ReadSubAddress(const CXmlDocument& doc);
    void ReadDescription(const CXmlDocument& doc);
    void SetInitialValue(const std::string& text);
    void WithdrawHandle();

    // Laid out largest first: one of these per tag.
    CRunGroup& m_owner;
    std::unique_ptr<CRunTagDetails> m_details;
    std::unique_ptr<CMasterWrites> m_masterWrites;
    SlaveDeviceHandle m_registeredUnit = nullptr;
    uintptr_t m_driverTagHandle = 0;
    std::string m_name;
    OwnedTagValue m_value;
    std::chrono::system_clock::time_point m_timeStamp;
    const int m_objectId;
    int m_registerId = 0;
    int m_modbusType = 0;
    int m_modbusAddr = 0;
    int m_saveToHistory = 0;
    int m_writable = 0;
    mutable CTagLock m_lock;
    std::atomic<uint32_t> m_version{1};
    uint16_t m_dataType = kTypeNone;
    uint16_t m_quality = kQualityUncertain;
    uint8_t m_modbusId = 1;
    std::atomic<bool> m_textInUtf8{false};
};

}  // namespace velmora
