/*
 * Reads and writes a tag as attributes of a "Tag" element, with one pair of methods for tags that
 * have a register and another for internal variables. Loading a register tag asks the owner's
 * driver for the register's definition and trusts it over the file. Both loaders share
 * ReadScaling, and both savers write scaling details just when scaling is on.
 */
#include <string>

#include "common/number_text.h"
#include "common/xml_attributes.h"
#include "common/xml_document.h"
#include "tag/register_def.h"
#include "tag/tag_item.h"
#include "tag/tag_owner.h"
#include "text/trim_text.h"

namespace velmora::tool {
namespace {

constexpr long long kMaskBits = 32;

// Files before version 1 hold a bit number; one outside the 32 bits selects nothing.
uint32_t ReadSubAddress(const CXmlDocument& doc, int fileVersion) {
    // Read into a wider signed type so that negative or large bit numbers can be told apart before
    // any shift.
    const long long stored = TextToInteger(doc.GetAttribute("SubAddress"));
    // SaveXml writes the mask as a signed int, so a mask with bit 31 set appears as a negative
    // number; this conversion wraps it back, -2147483648 becoming 0x80000000.
    if (fileVersion >= 1) return static_cast<uint32_t>(stored);
    // An old bit number 5 becomes the mask 0x20. The range test also keeps the shift defined, and
    // the unsigned 1 lets bit 31 be reached.
    return stored >= 0 && stored < kMaskBits ? 1u << stored : 0u;
}

void ReadScaling(CXmlDocument& doc, CTagItem& tag) {
    tag.EnableScaling = ReadIntAttribute(doc, "EnableScaling");
    // With scaling off, Scaling is left as it was.
    if (tag.EnableScaling != 0) tag.Scaling.LoadXml(doc);
}

}  // namespace

void CTagItem::LoadXml(CXmlDocument& doc, int fileVersion) {
    Name = doc.GetAttribute("ItemID");
    RegisterID = ReadIntAttribute(doc, "RegisterID");
    // RegisterID must already be read, as it is the key of this lookup. A tag without an owner
    // takes the same path as one whose register is unknown.
    const CRegisterDef* definition = GetOwner() ? GetOwner()->FindRegisterById(RegisterID) : nullptr;
    if (definition) {
        RegisterName = definition->RegName;
        Digital = definition->IsDigital;
        Writable = definition->Writable;
    } else {
        // A kind the description lacks: what the file says is kept.
        RegisterName = doc.GetAttribute("RegisterName");
        if (RegisterName.empty()) RegisterName = "Error";
        // A missing attribute leaves the tag's current value in place instead of overwriting it,
        // and the same holds for Writable.
        if (!doc.GetAttribute("Digital").empty()) Digital = ReadIntAttribute(doc, "Digital");
        if (!doc.GetAttribute("Writable").empty()) Writable = ReadIntAttribute(doc, "Writable");
    }
    Address = doc.GetAttribute("Address");
    EnableSubAddr = ReadIntAttribute(doc, "EnableSubAddr");
    SubAddress = ReadSubAddress(doc, fileVersion);
    DataType = ReadIntAttribute(doc, "DataType");
    ModbusType = ReadIntAttribute(doc, "ModbusType");
    ModbusAddr = ReadIntAttribute(doc, "ModbusAddr");
    Description = doc.GetAttribute("Description");
    SaveToHistory = ReadIntAttribute(doc, "SaveToHistory");
    ReadScaling(doc, *this);
}

void CTagItem::SaveXml(CXmlDocument& doc) const {
    doc.AddElement("Tag");
    doc.SetAttribute("ID", Id());
    // Written for readers of the file; LoadXml takes the name from ItemID and ignores both this
    // and ID.
    doc.SetAttribute("ItemName", GetFullName());
    doc.SetAttribute("ItemID", Name);
    doc.SetAttribute("RegisterID", RegisterID);
    doc.SetAttribute("RegisterName", RegisterName);
    doc.SetAttribute("Address", Address);
    doc.SetAttribute("EnableSubAddr", EnableSubAddr);
    doc.SetAttribute("SubAddress", static_cast<int>(SubAddress));
    doc.SetAttribute("DataType", DataType);
    doc.SetAttribute("ModbusType", ModbusType);
    doc.SetAttribute("ModbusAddr", ModbusAddr);
    doc.SetAttribute("Writable", Writable);
    doc.SetAttribute("Digital", Digital);
    doc.SetAttribute("Description", Description);
    doc.SetAttribute("SaveToHistory", SaveToHistory);
    doc.SetAttribute("EnableScaling", EnableScaling);
    if (EnableScaling != 0) Scaling.SaveXml(doc);
}

void CTagItem::LoadVariableXml(CXmlDocument& doc) {
    Name = doc.GetAttribute("ItemID");
    DataType = ReadIntAttribute(doc, "DataType");
    Value = doc.GetAttribute("Value");
    // Without the attribute, the ModbusID the tag already has stays.
    if (!doc.GetAttribute("ModbusID").empty()) ModbusID = ReadIntAttribute(doc, "ModbusID");
    ModbusType = ReadIntAttribute(doc, "ModbusType");
    ModbusAddr = ReadIntAttribute(doc, "ModbusAddr");
    Description = doc.GetAttribute("Description");
    SaveToHistory = ReadIntAttribute(doc, "SaveToHistory");
    ReadScaling(doc, *this);
}

void CTagItem::SaveVariableXml(CXmlDocument& doc) {
    // The trimmed text is stored back in the tag, so saving changes the tag and this method cannot
    // be const.
    Value = TrimChars(Value);
    doc.AddElement("Tag");
    doc.SetAttribute("ID", Id());
    doc.SetAttribute("ItemName", Name);
    doc.SetAttribute("ItemID", Name);
    doc.SetAttribute("DataType", DataType);
    doc.SetAttribute("Value", Value);
    doc.SetAttribute("ModbusID", ModbusID);
    doc.SetAttribute("ModbusType", ModbusType);
    doc.SetAttribute("ModbusAddr", ModbusAddr);
    // Writable and Digital are derived from the register type, not from the tag's own fields: a
    // holding register gives 1 and 0, a discrete input 0 and 1. LoadVariableXml therefore does not
    // read them.
    doc.SetAttribute("Writable", ModbusType == kModbusCoils || ModbusType == kModbusHoldingRegisters ? 1 : 0);
    doc.SetAttribute("Digital", ModbusType == kModbusCoils || ModbusType == kModbusInputs ? 1 : 0);
    doc.SetAttribute("Description", Description);
    // The history choice and scaling that a file or a list gave the variable stay.
    if (SaveToHistory != 0) doc.SetAttribute("SaveToHistory", SaveToHistory);
    if (EnableScaling == 0) return;
    doc.SetAttribute("EnableScaling", EnableScaling);
    Scaling.SaveXml(doc);
}

}  // namespace velmora::tool
