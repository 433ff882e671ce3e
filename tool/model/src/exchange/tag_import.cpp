/*
 * Decides for each imported row which tag it fills, and keeps the new tags until the import ends.
 * TagForRow counts the row, has its texts checked, and then finds the tag in an index that holds
 * both the target's tags and those made by earlier rows. The caller fills in the remaining fields
 * of the tag it gets back. Finish must follow the last row, since only then do the new tags reach
 * the target. The free functions below derive register access and type names for the CSV and
 * workbook code alike.
 */
#include "exchange/tag_import.h"

#include "exchange/tag_import_target.h"
#include "log/event_log.h"
#include "tag/register_def.h"
#include "tag/tag_item.h"
#include "tag/tag_list.h"
#include "tag/tag_types.h"
#include "tag/usable_values.h"
#include "text/control_characters.h"
#include "text/tool_strings.h"

namespace velmora::tool {
namespace {

// What a column can take: a register kind of the target's driver by its name,
// a register address some plug-in reads, a data type or register type by a
// name the tool shows or writes, or empty (read as no data type and as
// coils); any text elsewhere.
bool IsUsableInColumn(std::string_view field, std::string_view text, const ITagImportTarget& target) {
    // Unlike the two type columns, an empty register kind or address gets no exemption here and
    // has to pass its own check.
    if (field == "RegType") return target.FindRegisterByName(text) != nullptr;
    if (field == "RegAddress") return IsUsableRegisterAddress(text);
    if (field == "DataType") return text.empty() || FindDataType(text).has_value();
    if (field == "ModbusType") return text.empty() || FindModbusType(text).has_value();
    return true;
}

}  // namespace

CTagImport::CTagImport(ITagImportTarget& target) : m_target(target) {
    for (CTagItem* tag : target.GetTagList()) m_names.Add(tag->Name, tag);
}

void CTagImport::Finish() {
    // The tags' ownership moves to the target here; the clear that follows leaves the list empty
    // for certain after the move.
    if (!m_newTags.empty()) m_target.AddImportedTags(std::move(m_newTags));
    m_newTags.clear();
    LogEvent(m_skipped == 0 ? kEventInfo : kEventError,
             FillFields(LoadToolString(kStrImportCounts), {std::to_string(m_rows), std::to_string(m_skipped)}));
}

// Stops at the first refusal, so a row logs at most one line, and an empty name is refused without
// any. Control characters are looked for in all texts before a column's value is judged.
bool CTagImport::AcceptRow(std::string_view name, std::span<const RowText> texts) const {
    if (name.empty()) return false;
    const std::string row = std::to_string(m_rows);
    for (const RowText& text : texts) {
        if (!HasControlCharacter(text.text)) continue;
        LogEventFormat(kEventError, kStrImportRow, {row, ControlCharacterRefusal(text.field)});
        return false;
    }
    if (name.find('.') != std::string_view::npos) {
        LogEventId(kEventError, kStrNameHasDots);
        return false;
    }
    for (const RowText& text : texts) {
        if (IsUsableInColumn(text.field, text.text, m_target)) continue;
        LogEventFormat(kEventError, kStrImportRow, {row, UnusableValueRefusal(text.field, text.text)});
        return false;
    }
    return true;
}

CTagItem* CTagImport::TagForRow(std::string_view name, std::span<const RowText> texts) {
    // Counted before the check, because AcceptRow logs m_rows as the row number; the first row is
    // therefore 1.
    ++m_rows;
    if (!AcceptRow(name, texts)) {
        ++m_skipped;
        return nullptr;
    }
    CTagItem* tag = m_names.Find(name);
    if (tag) {
        // Done while the tag still has its old Modbus address, before the row's values replace it.
        tag->ReleaseModbusAddress();
    } else {
        tag = m_newTags.emplace_back(std::make_unique<CTagItem>()).get();
        // Indexed at once, so that a later row of the same name fills this tag instead of making a
        // second. The pointer stays valid when m_newTags grows, as the vector holds only the
        // owning pointers.
        m_names.Add(name, tag);
    }
    tag->SetOwner(&m_target.GetTagOwner());
    // Also set on a tag that was found, which thereby takes the row's spelling of the name.
    tag->Name = name;
    return tag;
}

void TakeRegisterKind(CTagItem& tag, const ITagImportTarget& target) {
    const CRegisterDef* definition = target.FindRegisterByName(tag.RegisterName);
    // Without a definition the tag keeps the three values it had.
    if (!definition) return;
    tag.RegisterID = definition->RegID;
    tag.Writable = definition->Writable;
    tag.Digital = definition->IsDigital;
}

void SetVariableAccess(CTagItem& variable) {
    // A type outside the four register types gets 0 and 0 from these two lines, the same as input
    // registers.
    variable.Digital = variable.ModbusType == kModbusCoils || variable.ModbusType == kModbusInputs ? 1 : 0;
    variable.Writable = variable.ModbusType == kModbusCoils || variable.ModbusType == kModbusHoldingRegisters ? 1 : 0;
}

std::string DataTypeText(const CTagItem& tag) {
    std::string text;
    tag.GetDataTypeName(text);
    return text;
}

std::string ModbusTypeText(const CTagItem& tag) {
    std::string text;
    tag.GetModbusTypeName(text);
    return text;
}

}  // namespace velmora::tool
