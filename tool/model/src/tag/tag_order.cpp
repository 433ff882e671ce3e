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

// The greater of two entries by one of the keys.
using KeyBefore = bool (*)(const Entry&, const Entry&);

const Entry& Greater(KeyBefore before, const Entry& a, const Entry& b) { return before(a, b) ? b : a; }

// The members in runs of about kRun entries, and for each run the greatest key
// of both kinds among the runs up to it. The first member that sorts after a
// new tag lies in the first run whose own greatest key does, which is the first
// run whose running greatest key does: a search halves the runs' keys, then
// reads one run.
class COrderedRuns {
public:
    explicit COrderedRuns(const std::vector<CTagItem*>& members) {
        for (std::size_t start = 0; start < members.size(); start += kRun) {
            Run& run = m_runs.emplace_back();
            const std::size_t end = std::min(members.size(), start + kRun);
            for (std::size_t i = start; i < end; ++i) run.emplace_back(members[i]);
            AppendGreatest(run);
        }
    }

    void Insert(CTagItem* tag) {
        const Entry entry(tag);
        const KeyBefore before = entry.byAddress ? AddressBefore : NameBefore;
        const std::vector<Entry>& greatest = entry.byAddress ? m_upToAddress : m_upToName;
        const auto sortsAfter = [&](const Entry& member) { return before(entry, member); };
        auto found = std::partition_point(greatest.begin(), greatest.end(),
                                          [&](const Entry& key) { return !sortsAfter(key); });
        std::size_t index = static_cast<std::size_t>(found - greatest.begin());
        if (found == greatest.end()) {
            if (m_runs.empty() || m_runs.back().size() >= 2 * kRun) {
                // A new last run starts with the running keys before it; the entry raises them.
                m_runs.emplace_back();
                m_upToAddress.push_back(m_upToAddress.empty() ? entry : m_upToAddress.back());
                m_upToName.push_back(m_upToName.empty() ? entry : m_upToName.back());
            }
            index = m_runs.size() - 1;
        }
        Run& run = m_runs[index];
        run.insert(std::ranges::find_if(run, sortsAfter), entry);
        Raise(m_upToAddress, AddressBefore, index, entry);
        Raise(m_upToName, NameBefore, index, entry);
        if (run.size() >= 2 * kRun) Split(index);
    }

    void CopyTo(std::vector<CTagItem*>& members) const {
        members.clear();
        for (const Run& run : m_runs)
            for (const Entry& entry : run) members.push_back(entry.tag);
    }

private:
    static constexpr std::size_t kRun = 128;
    using Run = std::vector<Entry>;

    static Entry Greatest(const Run& run, KeyBefore before) {
        Entry greatest = run.front();
        for (const Entry& entry : run) greatest = Greater(before, greatest, entry);
        return greatest;
    }

    void AppendGreatest(const Run& run) {
        const auto append = [&run](std::vector<Entry>& greatest, KeyBefore before) {
            const Entry own = Greatest(run, before);
            greatest.push_back(greatest.empty() ? own : Greater(before, greatest.back(), own));
        };
        append(m_upToAddress, AddressBefore);
        append(m_upToName, NameBefore);
    }

    // The running greatest keys from the run at `index` on take in the new entry.
    static void Raise(std::vector<Entry>& greatest, KeyBefore before, std::size_t index, const Entry& entry) {
        for (std::size_t i = index; i < greatest.size() && before(greatest[i], entry); ++i) greatest[i] = entry;
    }

    // The run's second half becomes a run of its own; the running keys of the
    // second half are those the whole run had.
    void Split(std::size_t index) {
        Run& run = m_runs[index];
        const auto half = run.begin() + static_cast<std::ptrdiff_t>(run.size() / 2);
        Run second(half, run.end());
        run.erase(half, run.end());
        const auto firstHalf = [&](std::vector<Entry>& greatest, KeyBefore before) {
            const Entry own = Greatest(m_runs[index], before);
            const Entry upTo = index == 0 ? own : Greater(before, greatest[index - 1], own);
            greatest.insert(greatest.begin() + static_cast<std::ptrdiff_t>(index), upTo);
        };
        firstHalf(m_upToAddress, AddressBefore);
        firstHalf(m_upToName, NameBefore);
        m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(second));
    }

    std::vector<Run> m_runs;
    std::vector<Entry> m_upToAddress;  // by run: the greatest address key of the runs up to it
    std::vector<Entry> m_upToName;     // the same for the name key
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
