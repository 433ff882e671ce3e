#include "exchange/tag_clipboard.h"

#include <memory>
#include <unordered_map>

#include "exchange/archive_stream.h"
#include "exchange/pasted_text.h"
#include "exchange/tag_paste_target.h"
#include "log/event_log.h"
#include "tag/tag_item.h"
#include "tag/tag_list.h"
#include "tag/tag_text_index.h"
#include "tag/usable_values.h"
#include "text/tool_strings.h"

namespace velmora::tool {
namespace {

// A record with four empty texts.
constexpr std::size_t kMinRecordBytes = 98;

// Decodes every record first, so a short or lying block, or one with a text
// that a project file cannot hold, pastes nothing.
std::vector<std::unique_ptr<CTagItem>> DecodeTags(std::string_view block) {
    CArchiveReader in(block);
    int count = 0;
    if (!in.ReadCount(count, kMinRecordBytes)) return {};
    std::vector<std::unique_ptr<CTagItem>> tags;
    for (int i = 0; i < count; ++i) {
        auto tag = std::make_unique<CTagItem>();
        if (!tag->ReadArchive(in) || !AcceptPastedTexts(*tag)) return {};
        tags.push_back(std::move(tag));
    }
    if (!in.AtEnd()) return {};
    return tags;
}

// The names of the owner's list and the addresses of the device, kept in step
// with the tags of the paste, which count as soon as they are pasted.
class CPasteRules {
public:
    explicit CPasteRules(const ITagPasteTarget& target) {
        for (CTagItem* tag : target.GetTagList()) m_names.Add(tag->Name, tag);
        for (CTagItem* tag : target.GetAddressPeers()) m_addresses[tag->RegisterID].Add(tag->Address, tag);
    }

    void Apply(CTagItem& tag) {
        m_names.MakeUnique(tag.Name);
        CTagTextIndex& sameKind = m_addresses[tag.RegisterID];
        if (tag.EnableSubAddr == 0) sameKind.MakeUnique(tag.Address);
        if (tag.ModbusType >= kModbusCoils && tag.ModbusType <= kModbusHoldingRegisters) tag.PlaceModbusAddress();
        m_names.Add(tag.Name, &tag);
        sameKind.Add(tag.Address, &tag);
    }

private:
    CTagTextIndex m_names;
    std::unordered_map<int, CTagTextIndex> m_addresses;  // by register kind
};

}  // namespace

std::string CopyTags(std::span<const CTagItem* const> tags) {
    CArchiveWriter out;
    out.WriteInt32(static_cast<int32_t>(tags.size()));
    for (const CTagItem* tag : tags) tag->WriteArchive(out);
    return out.Ok() ? out.Bytes() : std::string();
}

std::vector<CTagItem*> PasteTags(std::string_view block, ITagPasteTarget& target) {
    std::vector<std::unique_ptr<CTagItem>> tags = DecodeTags(block);
    if (tags.empty()) return {};
    CPasteRules rules(target);
    std::vector<std::unique_ptr<CTagItem>> kept;
    std::vector<CTagItem*> pasted;
    for (std::unique_ptr<CTagItem>& tag : tags) {
        tag->SetOwner(&target.GetTagOwner());
        if (!tag->IsVariable() && !IsUsableRegisterAddress(tag->Address)) {
            LogEvent(kEventError, tag->Name + ": " + UnusableValueRefusal("RegAddress", tag->Address));
            continue;
        }
        rules.Apply(*tag);
        pasted.push_back(tag.get());
        kept.push_back(std::move(tag));
    }
    if (kept.size() < tags.size()) {
        LogEvent(kEventError, FillFields(LoadToolString(kStrPasteSkipped),
                                         {std::to_string(tags.size()), std::to_string(tags.size() - kept.size())}));
    }
    if (!kept.empty()) target.AddPastedTags(std::move(kept));
    return pasted;
}

}  // namespace velmora::tool
