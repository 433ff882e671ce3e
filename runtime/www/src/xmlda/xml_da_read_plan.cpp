#include "xmlda/xml_da_read_plan.h"

#include <algorithm>
#include <memory>

#include "web/reply_charge.h"

namespace velmora::www {
namespace {

// What one thread keeps: a few plans, and not more bytes than this.
constexpr std::size_t kPlansPerThread = 4;
constexpr std::size_t kBytesPerThread = 64 * 1024;
// Replies from a plan before all of its elements are written again.
constexpr unsigned kRepliesPerRewrite = 1000;

constexpr std::string_view kItemsName = "Items";

// Whatever the writer calls give, as a text of its own: a piece of a reply,
// uncharged until an element keeps it.
template <typename Write>
std::string Captured(Write write) {
    std::string text;
    {
        CXmlTextWriter writer(text, CXmlTextWriter::kNoLimit, ReplyCharge::kUncharged);
        write(writer);
    }
    return text;
}

// An Items element with what the calls write inside it.
template <typename Write>
std::string ItemsElement(Write write) {
    return Captured([&](CXmlTextWriter& writer) {
        writer.Open(kItemsName);
        write(writer);
        writer.Close();
    });
}

// Writes the element of a known item: its fixed attributes around the time
// stamp, then the state's value and quality.
void WriteElement(XmlDaReadPlanItem& item, std::string_view leading, std::string_view trailing, XmlDaItem& state,
                  bool withTime) {
    MakeValueTextExact(state);
    const std::string time =
        withTime ? Captured([&](CXmlTextWriter& writer) { writer.PlainAttribute("Timestamp", state.timeStamp); })
                 : std::string();
    // The content and end tag: what follows the name of an element without attributes.
    const std::string content =
        ItemsElement([&](CXmlTextWriter& writer) { WriteItemContent(writer, state); }).substr(kItemsName.size() + 1);
    std::string element;
    element.reserve(kItemsName.size() + 1 + leading.size() + time.size() + trailing.size() + content.size());
    element.append("<").append(kItemsName).append(leading);
    item.leadingEnd = element.size();
    element.append(time);
    item.trailingBegin = element.size();
    element.append(trailing);
    item.trailingEnd = element.size();
    element.append(content);
    item.element = std::move(element);
    item.version = state.version;
}

void RewriteElement(XmlDaReadPlanItem& item, IXmlDaSource& source, XmlDaItem& state, bool withTime) {
    source.ReadTag(item.tag, state);
    const std::string_view element = item.element;
    const std::size_t leadingBegin = kItemsName.size() + 1;
    const std::string leading(element.substr(leadingBegin, item.leadingEnd - leadingBegin));
    const std::string trailing(element.substr(item.trailingBegin, item.trailingEnd - item.trailingBegin));
    WriteElement(item, leading, trailing, state, withTime);
}

struct KeptPlan {
    uint64_t owner = 0;
    std::string text;
    XmlDaReadPlan plan;
    std::size_t bytes = 0;
};

std::size_t BytesOf(std::string_view text, const XmlDaReadPlan& plan) {
    std::size_t bytes = text.size() + sizeof(KeptPlan) + plan.options.clientRequestHandle.size();
    for (const XmlDaReadPlanItem& item : plan.items) bytes += sizeof item + item.element.capacity();
    return bytes;
}

// Newest first.
thread_local std::vector<std::unique_ptr<KeptPlan>> t_plans;

}  // namespace

XmlDaReadPlan MakeReadPlan(const XmlDaItemRequest& request, IXmlDaSource& source) {
    XmlDaReadPlan plan;
    plan.generation = source.ProjectGeneration();
    plan.options = request.options;
    plan.repliesLeft = kRepliesPerRewrite - 1;  // its first reply is written now
    plan.items.reserve(request.items.size());
    XmlDaItem state;
    for (const XmlDaItemReference& reference : request.items) {
        XmlDaReadPlanItem& item = plan.items.emplace_back();
        item.tag = source.FindTag(reference.itemName);
        if (!item.tag) {
            plan.anyUnknown = true;
            item.element = ItemsElement([&](CXmlTextWriter& writer) {
                WriteUnknownItem(writer, reference.clientItemHandle, reference.itemName);
            });
        } else {
            source.ReadTag(item.tag, state);
            const std::string leading =
                Captured([&](CXmlTextWriter& writer) { WriteItemHandle(writer, reference.clientItemHandle); });
            const std::string trailing = Captured([&](CXmlTextWriter& writer) {
                WriteItemTypeAndName(writer, request.options, reference.itemName, state.itemType);
            });
            WriteElement(item, leading, trailing, state, request.options.returnItemTime);
        }
        // The elements are the reply's bytes until it is written from them.
        ChargeReplyGrowth(item.element.capacity());
    }
    return plan;
}

void RefreshReadPlan(XmlDaReadPlan& plan, IXmlDaSource& source) {
    const bool all = plan.repliesLeft == 0;
    plan.repliesLeft = all ? kRepliesPerRewrite - 1 : plan.repliesLeft - 1;
    XmlDaItem state;
    for (XmlDaReadPlanItem& item : plan.items) {
        if (!item.tag || (!all && source.TagVersion(item.tag) == item.version)) continue;
        RewriteElement(item, source, state, plan.options.returnItemTime);
    }
}

XmlDaReadPlan* FindReadPlan(uint64_t owner, std::string_view text, uint64_t generation) {
    for (auto kept = t_plans.begin(); kept != t_plans.end(); ++kept) {
        if ((*kept)->owner != owner || (*kept)->text != text) continue;
        if ((*kept)->plan.generation != generation) {
            t_plans.erase(kept);
            return nullptr;
        }
        std::rotate(t_plans.begin(), kept, kept + 1);
        return &t_plans.front()->plan;
    }
    return nullptr;
}

void KeepReadPlan(uint64_t owner, std::string_view text, XmlDaReadPlan plan) {
    const std::size_t bytes = BytesOf(text, plan);
    if (bytes > kBytesPerThread) return;
    t_plans.insert(t_plans.begin(),
                   std::make_unique<KeptPlan>(KeptPlan{owner, std::string(text), std::move(plan), bytes}));
    std::size_t total = 0;
    std::size_t keep = 0;
    while (keep < t_plans.size() && keep < kPlansPerThread && total + t_plans[keep]->bytes <= kBytesPerThread) {
        total += t_plans[keep++]->bytes;
    }
    t_plans.resize(keep);
}

}  // namespace velmora::www
