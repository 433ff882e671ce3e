/*
 * Keeps three tables under one mutex: failures by name, failures by address, and waits by the pair
 * of both. Failed raises the first two counts and, once the larger reaches kFreeFailures, sets the
 * pair's waitUntil, which WaitLeft measures against the clock. Succeeded drops the pair but leaves
 * both counts, so another failure soon after can hold the pair back again at once.
 */
#include "users/login_throttle.h"

#include <algorithm>

namespace velmora::www {
namespace {

// 1 s after the first failure held back, doubling, at most the longest wait.
std::chrono::seconds WaitAfter(int heldFailures) {
    // Expects at least 1: a count of 1 gives 1 s, 4 gives 8 s, and 7 gives 64 s, cut to 60. The
    // cap of 6 keeps the shift small however high the count climbs.
    const int doublings = std::min(heldFailures - 1, 6);
    return std::min(CLoginThrottle::kFirstWait * (1 << doublings), CLoginThrottle::kLongestWait);
}

}  // namespace

CLoginThrottle::CLoginThrottle(Clock clock) : m_clock(std::move(clock)) {}

template <typename Table>
void CLoginThrottle::MakeRoom(Table& table, TimePoint now) {
    // Leaves room for one more entry: forgotten ones go first, then those whose last failure is
    // oldest.
    if (table.size() < kMaxEntries) return;
    std::erase_if(table, [&](const auto& entry) { return now - entry.second.lastFailure >= kForgetAfter; });
    while (table.size() >= kMaxEntries) {
        table.erase(std::min_element(table.begin(), table.end(), [](const auto& a, const auto& b) {
            return a.second.lastFailure < b.second.lastFailure;
        }));
    }
}

std::chrono::steady_clock::duration CLoginThrottle::WaitLeft(const std::string& name, const std::string& address) {
    std::lock_guard lock(m_mutex);
    const auto found = m_pairs.find({name, address});
    if (found == m_pairs.end()) return {};
    return std::max(found->second.waitUntil - m_clock(), std::chrono::steady_clock::duration::zero());
}

bool CLoginThrottle::Failed(const std::string& name, const std::string& address) {
    std::lock_guard lock(m_mutex);
    const TimePoint now = m_clock();
    int most = 0;
    for (auto* table : {&m_names, &m_addresses}) {
        const std::string& key = table == &m_names ? name : address;
        auto found = table->find(key);
        if (found == table->end()) {
            // Must come before the emplace: a new entry has no failure time yet and would count as
            // the oldest.
            MakeRoom(*table, now);
            found = table->emplace(key, Count{}).first;
        }
        Count& count = found->second;
        if (now - count.lastFailure >= kForgetAfter) count.failures = 0;
        count.failures = std::min(count.failures + 1, 1 << 20);
        count.lastFailure = now;
        most = std::max(most, count.failures);
    }
    // Either count is enough: four failures of the name elsewhere and one here make five.
    if (most < kFreeFailures) return false;
    auto found = m_pairs.find({name, address});
    if (found == m_pairs.end()) {
        MakeRoom(m_pairs, now);
        found = m_pairs.emplace(std::make_pair(name, address), PairState{}).first;
    }
    PairState& pair = found->second;
    if (pair.heldFailures > 0 && now - pair.lastFailure >= kForgetAfter) pair.heldFailures = 0;
    pair.heldFailures = std::min(pair.heldFailures + 1, 1 << 20);
    pair.lastFailure = now;
    pair.waitUntil = now + WaitAfter(pair.heldFailures);
    return pair.heldFailures == 1;
}

bool CLoginThrottle::HasFailed(const std::string& address) {
    std::lock_guard lock(m_mutex);
    const auto found = m_addresses.find(address);
    return found != m_addresses.end() && found->second.failures > 0 &&
           m_clock() - found->second.lastFailure < kForgetAfter;
}

void CLoginThrottle::Succeeded(const std::string& name, const std::string& address) {
    std::lock_guard lock(m_mutex);
    m_pairs.erase({name, address});
}

}  // namespace velmora::www
