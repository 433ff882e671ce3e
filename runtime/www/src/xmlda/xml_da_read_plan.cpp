#include "xmlda/xml_da_read_plan.h"

#include <algorithm>
#include <memory>

namespace velmora::www {
namespace {

// What one thread keeps: a few plans, and not more bytes than this.
constexpr std::size_t kPlansPerThread = 4;
constexpr std::size_t kBytesPerThread = 64 * 1024;

// Whatever the writer calls give, as a text of its own.
template <typename Write>
std::string Captured(Write write) {
    std::string text;
    {
        CXmlTextWriter writer(text);
        write(writer);
    }
    return text;
}

struct KeptPlan {
    uint64_t owner = 0;
    std::string text;
    XmlDaReadPlan plan;
    std::size_t bytes = 0;
};

std::size_t BytesOf(std::string_view text, const XmlDaReadPlan& plan) {
    std::size_t bytes = text.size() + sizeof(KeptPlan) + plan.options.clientRequestHandle.size();
    for (const XmlDaReadPlanItem& item : plan.items) {
        bytes += sizeof item + item.leadingAttributes.capacity() + item.trailingAttributes.capacity();
    }
    return bytes;
}

// Newest first.
thread_local std::vector<std::unique_ptr<KeptPlan>> t_plans;

}  // namespace

XmlDaReadPlan MakeReadPlan(const XmlDaItemRequest& request, IXmlDaSource& source) {
    XmlDaReadPlan plan;
    plan.generation = source.ProjectGeneration();
    plan.options = request.options;
    plan.items.reserve(request.items.size());
    XmlDaItem state;
    for (const XmlDaItemReference& reference : request.items) {
        XmlDaReadPlanItem& item = plan.items.emplace_back();
        item.tag = source.FindTag(reference.itemName);
        if (!item.tag) {
            plan.anyUnknown = true;
            item.leadingAttributes = Captured([&](CXmlTextWriter& writer) {
                WriteUnknownItem(writer, reference.clientItemHandle, reference.itemName);
            });
            continue;
        }
        source.ReadTag(item.tag, state);
        item.leadingAttributes =
            Captured([&](CXmlTextWriter& writer) { WriteItemHandle(writer, reference.clientItemHandle); });
        item.trailingAttributes = Captured([&](CXmlTextWriter& writer) {
            WriteItemTypeAndName(writer, request.options, reference.itemName, state.itemType);
        });
    }
    return plan;
}

const XmlDaReadPlan* FindReadPlan(uint64_t owner, std::string_view text, uint64_t generation) {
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

void KeepReadPlan(uint64_t owner, std::string_view text, const XmlDaReadPlan& plan) {
    auto kept = std::make_unique<KeptPlan>(KeptPlan{owner, std::string(text), plan, 0});
    kept->bytes = BytesOf(text, plan);
    if (kept->bytes > kBytesPerThread) return;
    t_plans.insert(t_plans.begin(), std::move(kept));
    std::size_t bytes = 0;
    std::size_t keep = 0;
    while (keep < t_plans.size() && keep < kPlansPerThread && bytes + t_plans[keep]->bytes <= kBytesPerThread) {
        bytes += t_plans[keep++]->bytes;
    }
    t_plans.resize(keep);
}

}  // namespace velmora::www
