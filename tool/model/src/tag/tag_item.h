#pragma once
// A tag of the project as the configuration tool keeps it: a device or group
// tag read through a driver, or an internal variable. The fields are changed
// on the user-interface thread only; the live value, its quality and time text
// are guarded by the tag's own lock, since the monitor thread sets them.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/tag_scaling.h"
#include "registry/modbus_registry.h"
#include "tag/tag_types.h"

namespace velmora {
class CXmlDocument;
}

namespace velmora::tool {

class CArchiveReader;
class CArchiveWriter;
class CCsvRecord;
class CWorksheet;
class ITagImportTarget;
class ITagOwner;
using velmora::CTagScaling;

class CTagItem {
public:
    CTagItem();
    // Releases the tag's first Modbus address when it is registered there.
    ~CTagItem();
    CTagItem(const CTagItem&) = delete;
    CTagItem& operator=(const CTagItem&) = delete;

    int Digital = 0;
    int Writable = 0;
    std::string Name;
    int RegisterID = 0;
    std::string RegisterName;
    std::string Address;
    int EnableSubAddr = 0;
    uint32_t SubAddress = 0;
    int ModbusType = kModbusCoils;
    int ModbusAddr = 0;
    std::string Value;  // initial value of an internal variable
    int DataType = kTypeBoolean;
    std::string Description;
    int EnableScaling = 0;
    CTagScaling Scaling;
    int SaveToHistory = 0;
    int ModbusID = 1;  // server station of an internal variable

    TagId Id() const { return m_id; }
    ITagOwner* GetOwner() const { return m_owner; }
    void SetOwner(ITagOwner* owner) { m_owner = owner; }
    bool IsVariable() const;
    // The owner's full name and the tag's name; an internal variable's own name.
    std::string GetFullName() const;

    // Live value, any thread. Stores all three and counts a change when the
    // value text or the quality differs; otherwise changes nothing.
    void SetValue(std::string_view value, uint16_t quality, std::string_view timeText);
    // Without keep: quality uncertain and no time text; the value text stays.
    void ResetValue(bool keep);
    int GetChangeCount() const;
    uint16_t GetQuality() const;
    // The live value text, with " *" when scaling is on.
    std::string GetValueText() const;
    std::string GetTimeText() const;

    std::string GetRegisterName() const { return RegisterName; }
    // The name for codes 0-9; any other code leaves the text.
    void GetDataTypeName(std::string& text) const;
    // The display name for 0-3; any other code leaves the text.
    void GetModbusTypeName(std::string& text) const;
    std::string GetModbusAddrText() const { return std::to_string(ModbusAddr); }
    // The address, with "." and the mask bit list when the mask is on.
    std::string GetAddressText() const;
    // The set bits of the mask, ascending, joined by ","; bits 0-15 for Word
    // and Short, 0-31 for DWord and Long, none for other types.
    std::string GetMaskBitText() const;
    int GetRegisterCount() const { return RegisterCountOf(DataType); }
    // True for the empty text and for decimal digits only.
    static bool IsDigitText(std::string_view text);

    // The consistency rules of a confirmed or imported tag: the mask fits the
    // data type, and scaling is off where it cannot apply; each change that
    // loses a setting is logged.
    void ApplyConsistencyRules();

    // Project file forms; the current element is the tag's element. A device
    // tag needs its owner for the register definition.
    void LoadXml(CXmlDocument& doc, int fileVersion);
    void SaveXml(CXmlDocument& doc) const;
    void LoadVariableXml(CXmlDocument& doc);
    // Trims the initial value, which the variable keeps.
    void SaveVariableXml(CXmlDocument& doc);

    // Clipboard record (exchange/tag_archive.cpp), every field but the live
    // value, Value and ModbusID. Reading fails when the record is cut short or
    // holds a text that is not UTF-16; the fields read so far are changed.
    void WriteArchive(CArchiveWriter& out) const;
    bool ReadArchive(CArchiveReader& in);

    // CSV lines (exchange/tag_csv.cpp), with the line end: the project tag
    // form and the internal-variable form, numbered by `sequence`.
    std::string WriteCsvRow(int sequence) const;
    std::string WriteVariableCsvRow(int sequence) const;
    // The fields of a CSV line from column 2 on. A project tag takes its
    // register kind from the target's driver when the name is known there.
    void ReadCsvFields(const CCsvRecord& record, const ITagImportTarget& target);
    void ReadVariableCsvFields(const CCsvRecord& record);

    // Workbook rows (exchange/tag_sheet.cpp) of the tag view, project tree
    // and internal-variable layouts; the tree row shows the device's station.
    void WriteTagViewExcelRow(int row, CWorksheet& sheet) const;
    void WriteTreeExcelRow(int row, CWorksheet& sheet, int deviceId) const;
    void WriteVariableExcelRow(int row, CWorksheet& sheet) const;
    // Fill the tag from a row of those layouts, then store it at its first address.
    void ImportTagRow(int row, CWorksheet& sheet, const ITagImportTarget& target);
    void ImportVariableRow(int row, CWorksheet& sheet);

    // Modbus address registry: the tag's unit, claims and the conflict check.
    UnitId GetRegistryUnit() const;
    // Places the tag on one free address, from ModbusAddr upwards. A place
    // other than `before` (the tag's address until now; none for a tag the
    // tool has just made) is logged as an adjustment.
    void RegisterModbusAddress(std::optional<int> before);
    void RegisterModbusAddress() { RegisterModbusAddress(ModbusAddr); }
    // The single-address scan in the given unit; true when an address was taken.
    bool ClaimModbusAddress(UnitId unit, const std::string& typeName, std::optional<int> before);
    // Input and holding registers: one, two or four consecutive free registers
    // by the data type; None, String and Time are not placed.
    void RegisterModbusRange(std::optional<int> before);
    void RegisterModbusRange() { RegisterModbusRange(ModbusAddr); }
    // The claim for the register type: RegisterModbusAddress for coils and
    // inputs, RegisterModbusRange for registers.
    void PlaceModbusAddress();
    // True when the tag's registers collide with no other tag; registers the
    // tag when its first address is free.
    bool CheckModbusConflicts();
    // Stores the tag at its first address when no tag is registered there.
    void EnterModbusAddress();
    // Clears the tag's first address in its unit when it holds this tag.
    void ReleaseModbusAddress();
    // Stores the tag at its first address in its unit without a conflict
    // test, replacing what was stored there.
    void StoreModbusAddress();

private:
    mutable std::mutex m_lock;
    std::string m_liveValue;
    std::string m_timeText;
    uint16_t m_quality = kToolQualityUncertain;
    int m_changeCount = 0;
    ITagOwner* m_owner = nullptr;
    const TagId m_id;
};

}  // namespace velmora::tool
