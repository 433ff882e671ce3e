/*
 * Decides for each failure whether its address gets a log line now or only a higher count. Failed
 * starts a record with the first line and later compares the clock with the time of the last one;
 * TakeUntold collects what is still counted. Both hold the mutex throughout.
 */
#include "web/address_failures.h"

#include <algorithm>
#include <utility>

namespace velmora::www {
namespace {

std::string CountedLine(const std::string& text, const std::string& address, std::size_t count) {
    if (count == 1) return text + " (" + address + ")";
    return text + " (" + address + ", " + std::to_string(count) + " failed requests since its last line)";
}

}  // namespace

std::optional<std::string> CAddressFailures::Failed(const std::string& address, const std::string& text) {
    std::lock_guard lock(m_mutex);
    const TimePoint now = m_clock();
    auto found = m_addresses.find(address);
    if (found == m_addresses.end()) {
        if (m_addresses.size() >= kMaxAddresses) MakeRoom();
        // Nothing is untold yet, since this failure is reported right here.
        m_addresses.emplace(address, Record{0, now, {}});
        return CountedLine(text, address, 1);
    }
    Record& record = found->second;
    ++record.untold;
    record.lastText = text;
    if (now - record.lastTold < kReportPause) return std::nullopt;
    record.lastTold = now;
    // The count includes this failure: told at 0 seconds, held back at 10 and 20, the one at 60
    // reports 3 and the count restarts at 0.
    return CountedLine(text, address, std::exchange(record.untold, 0));
}

std::vector<std::string> CAddressFailures::TakeUntold() {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> lines;
    for (auto& [address, record] : m_addresses) {
        if (record.untold > 0) lines.push_back(CountedLine(record.lastText, address, std::exchange(record.untold, 0)));
    }
    return lines;
}

// The caller holds m_mutex. A held-back count of the erased record goes with it.
void CAddressFailures::MakeRoom() {
    const auto oldest = std::min_element(m_addresses.begin(), m_addresses.end(), [](const auto& a, const auto& b) {
        return a.second.lastTold < b.second.lastTold;
    });
    if (oldest != m_addresses.end()) m_addresses.erase(oldest);
}

}  // namespace velmora::www
