/*
 * Carries out script requests on tags by looking the name up in the manager's current tree on each
 * call, so no tag pointer is kept here between calls. Reads return a copy of the tag's state.
 * Writes are first converted to the tag's own type or go to the command queue as text, while
 * history samples go to the database's job queue.
 */
#include "manager/script_host_binding.h"

#include "command/value_write_command.h"
#include "common/time_text.h"
#include "database/db_jobs.h"
#include "database/sqlite_access.h"
#include "manager/run_time_manager.h"
#include "project/run_tag.h"
#include "project/value_convert.h"

namespace velmora {
namespace {

// The text read by the tag's type: integers as atoi/atol, Float and Double as
// atof, any other type a value without text.
OwnedTagValue ScriptValue(uint16_t type, const std::string& text) {
    OwnedTagValue value(type);
    SetValueFromNumberText(value.Get(), text);
    return value;
}

}  // namespace

std::optional<ScriptTagState> CScriptHostBinding::ReadTag(const std::string& name) {
    CRunTag* tag = m_manager.FindItem(name);
    if (!tag) return std::nullopt;
    // Quality and value come from one snapshot, so they belong to the same update.
    const TagSnapshot snapshot = tag->Snapshot();
    ScriptTagState state;
    state.isMemoryTag = tag->IsMemoryTag();
    state.dataType = tag->DataType();
    state.quality = snapshot.quality;
    tag->GetValueText(state.valueText);
    const TagValue& value = snapshot.value.Get();
    // Word and Short take the word member, any other type dword; the bits mean something only
    // together with dataType.
    state.integerBits = value.type == kTypeWord || value.type == kTypeShort ? value.value.word : value.value.dword;
    return state;
}

// Takes any tag, memory or device, and returns false only when the name is unknown.
bool CScriptHostBinding::SetTagValue(const std::string& name, const std::string& text) {
    CRunTag* tag = m_manager.FindItem(name);
    if (!tag) return false;
    const OwnedTagValue value = ScriptValue(tag->DataType(), text);
    tag->SetServerValue(value.Get());
    return true;
}

void CScriptHostBinding::StoreMemoryValue(const std::string& name, const std::string& text) {
    CRunTag* tag = m_manager.FindItem(name);
    // Unknown names and device tags are ignored without a report.
    if (!tag || !tag->IsMemoryTag()) return;
    const OwnedTagValue value = ScriptValue(tag->DataType(), text);
    tag->StoreMemoryValue(value.Get());
}

size_t CScriptHostBinding::PendingCommands() { return m_manager.Commands().WaitingCount(); }

void CScriptHostBinding::QueueValueWrite(const std::string& name, const std::string& text) {
    // The command is given the tag's pointer, which is why the manager drops queued writes before
    // it replaces the tree.
    if (CRunTag* tag = m_manager.FindItem(name)) AddValueWrite(m_manager.Commands(), tag, text);
}

void CScriptHostBinding::SaveToHistory(const std::string& name) {
    CRunTag* tag = m_manager.FindItem(name);
    if (!tag) return;
    const TagSnapshot snapshot = tag->Snapshot();
    HistorySample sample;
    sample.name = name;
    sample.dataType = tag->DataType();
    tag->GetValueText(sample.valueText);
    sample.quality = snapshot.quality;
    // The time is that of the tag's snapshot, not the moment of saving.
    sample.timeStamp = FormatFileTime(snapshot.timeStamp);
    ProcessDatabase().QueueJob(std::make_unique<CHistoryInsertJob>(std::move(sample)));
}

bool CScriptHostBinding::HasInitialValue(const std::string& name) {
    CRunTag* tag = m_manager.FindItem(name);
    // A memory tag read with a start value carries register kind 1.
    return tag && tag->IsMemoryTag() && tag->RegisterID() == 1;
}

}  // namespace velmora
