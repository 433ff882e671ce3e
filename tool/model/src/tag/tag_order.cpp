#include "tag/tag_order.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "common/ascii_case.h"
#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

// A tag's two sort keys, read once: a tag with a digit address is placed by
// the address key of the members, any other tag by their name key.
struct Entry {
    explicit Entry(CTagItem* item)
        : tag(item), registerId(item->RegisterID), address(LeadingDigitsValue(item->Address)),
          byAddress(CTagItem::IsDigitText(item->Address)) {}

    CTagItem* tag;
    int registerId;
    unsigned long long address;
    bool byAddress;
};

bool AddressBefore(const Entry& a, const Entry& b) {
    return a.registerId != b.registerId ? a.registerId < b.registerId : a.address < b.address;
}

bool NameBefore(const Entry& a, const Entry& b) {
    return a.registerId != b.registerId ? a.registerId < b.registerId : CompareIgnoreCase(a.tag->Name, b.tag->Name) < 0;
}

// The members in runs of about kRun entries, each run with its greatest key of
// both kinds. The first member that sorts after a new tag lies in the first run
// whose greatest key does, so a search reads the runs' keys and one run.
class COrderedRuns {
public:
    explicit COrderedRuns(const std::vector<CTagItem*>& members) {
        for (std::size_t start = 0; start < members.size(); start += kRun) {
            Run& run = m_runs.emplace_back();
            const std::size_t end = std::min(members.size(), start + kRun);
            for (std::size_t i = start; i < end; ++i) run.entries.emplace_back(members[i]);
            Recount(run);
        }
    }

    void Insert(CTagItem* tag) {
        const Entry entry(tag);
        const auto sortsAfter = [&](const Entry& member) {
            return entry.byAddress ? AddressBefore(entry, member) : NameBefore(entry, member);
        };
        auto run = std::ranges::find_if(m_runs, [&](const Run& r) {
            return sortsAfter(r.entries[entry.byAddress ? r.highestAddress : r.highestName]);
        });
        if (run == m_runs.end()) {
            if (m_runs.empty() || m_runs.back().entries.size() >= 2 * kRun) m_runs.emplace_back();
            run = std::prev(m_runs.end());
        }
        const auto at = std::ranges::find_if(run->entries, sortsAfter);
        run->entries.insert(at, entry);
        Recount(*run);
        if (run->entries.size() >= 2 * kRun) Split(run);
    }

    void CopyTo(std::vector<CTagItem*>& members) const {
        members.clear();
        for (const Run& run : m_runs)
            for (const Entry& entry : run.entries) members.push_back(entry.tag);
    }

private:
    static constexpr std::size_t kRun = 128;

    struct Run {
        std::vector<Entry> entries;
        std::size_t highestAddress = 0;  // index of the greatest address key
        std::size_t highestName = 0;     // index of the greatest name key
    };

    static void Recount(Run& run) {
        run.highestAddress = run.highestName = 0;
        for (std::size_t i = 1; i < run.entries.size(); ++i) {
            if (AddressBefore(run.entries[run.highestAddress], run.entries[i])) run.highestAddress = i;
            if (NameBefore(run.entries[run.highestName], run.entries[i])) run.highestName = i;
        }
    }

    void Split(std::vector<Run>::iterator run) {
        Run second;
        const auto half = run->entries.begin() + static_cast<std::ptrdiff_t>(run->entries.size() / 2);
        second.entries.assign(half, run->entries.end());
        run->entries.erase(half, run->entries.end());
        Recount(*run);
        Recount(second);
        m_runs.insert(std::next(run), std::move(second));
    }

    std::vector<Run> m_runs;
};

}  // namespace

unsigned long long LeadingDigitsValue(std::string_view text) {
    constexpr unsigned long long kMax = ULLONG_MAX;
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        const auto digit = static_cast<unsigned>(c - '0');
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return value;
}

void InsertInOrder(std::vector<CTagItem*>& members, std::span<CTagItem* const> tags) {
    COrderedRuns runs(members);
    for (CTagItem* tag : tags) runs.Insert(tag);
    runs.CopyTo(members);
}

}  // namespace velmora::tool
