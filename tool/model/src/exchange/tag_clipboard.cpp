#include "exchange/tag_clipboard.h"

#include <memory>

#include "exchange/archive_stream.h"
#include "exchange/tag_paste_target.h"
#include "tag/tag_item.h"
#include "tag/tag_list.h"

namespace velmora::tool {
namespace {

// A record with four empty texts.
constexpr std::size_t kMinRecordBytes = 98;

// Decodes every record first, so a short or lying block pastes nothing.
std::vector<std::unique_ptr<CTagItem>> DecodeTags(std::string_view block) {
    CArchiveReader in(block);
    int count = 0;
    if (!in.ReadCount(count, kMinRecordBytes)) return {};
    std::vector<std::unique_ptr<CTagItem>> tags;
    for (int i = 0; i < count; ++i) {
        auto tag = std::make_unique<CTagItem>();
        if (!tag->ReadArchive(in)) return {};
        tags.push_back(std::move(tag));
    }
    if (!in.AtEnd()) return {};
    return tags;
}

void ApplyPasteRules(CTagItem& tag, ITagPasteTarget& target) {
    target.GetTagList().MakeUniqueName(tag.Name);
    if (tag.EnableSubAddr == 0) target.MakeUniqueAddress(tag.RegisterID, tag.Address);
    if (tag.ModbusType >= kModbusCoils && tag.ModbusType <= kModbusHoldingRegisters) tag.PlaceModbusAddress();
}

}  // namespace

std::string CopyTags(std::span<const CTagItem* const> tags) {
    CArchiveWriter out;
    out.WriteInt32(static_cast<int32_t>(tags.size()));
    for (const CTagItem* tag : tags) tag->WriteArchive(out);
    return out.Ok() ? out.Bytes() : std::string();
}

std::vector<CTagItem*> PasteTags(std::string_view block, ITagPasteTarget& target) {
    std::vector<CTagItem*> pasted;
    for (std::unique_ptr<CTagItem>& tag : DecodeTags(block)) {
        tag->SetOwner(&target.GetTagOwner());
        ApplyPasteRules(*tag, target);
        pasted.push_back(tag.get());
        target.AddPastedTag(std::move(tag));
    }
    return pasted;
}

}  // namespace velmora::tool
