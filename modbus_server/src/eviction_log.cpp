/*
 * Limits how often closed connections are logged, with one record per client address. Closed
 * counts a closing and returns a line at once unless the address is in its pause; Due later tells
 * the counts held back and drops idle records, and Flush tells whatever is left.
 */
#include "eviction_log.h"

#include <arpa/inet.h>
#include <netinet/in.h>


namespace slavekit {

namespace {

std::string AddressText(uint32_t address) {
    in_addr raw{htonl(address)};
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &raw, text, sizeof text);
    return text;
}

}  // namespace

std::string CEvictionLog::Line(uint32_t address, const Record& record) const {
    const std::string from = address == kOtherAddresses ? "other addresses" : AddressText(address);
    return "Modbus TCP connections full (" + m_limits + "): connections from " + from +
           " closed: " + std::to_string(record.untold) + "; most connections held by " + AddressText(record.busiest);
}

std::vector<std::string> CEvictionLog::Closed(uint32_t address, uint32_t busiest) {
    // A full table still serves the addresses it knows; only new ones fall into the shared record,
    // which can bring the map to 1025 entries.
    if (address == kOtherAddresses ||
        (m_addresses.size() >= kMaxAddresses && m_addresses.find(address) == m_addresses.end())) {
        address = kOtherAddresses;
    }
    Record& record = m_addresses[address];
    ++record.untold;
    record.busiest = busiest;
    const auto now = m_clock();
    // A first closing has no lastTold and is told at once. With closings at 0, 10 and 20 seconds,
    // the first line says 1, and Due says 2 from second 60 on.
    if (record.lastTold && now - *record.lastTold < kReportPause) return {};
    record.lastTold = now;
    std::vector<std::string> lines{Line(address, record)};
    record.untold = 0;
    return lines;
}

std::vector<std::string> CEvictionLog::Due() {
    std::vector<std::string> lines;
    const auto now = m_clock();
    for (auto it = m_addresses.begin(); it != m_addresses.end();) {
        Record& record = it->second;
        const bool paused = record.lastTold && now - *record.lastTold < kReportPause;
        if (paused) {
            ++it;
        } else if (record.untold > 0) {
            lines.push_back(Line(it->first, record));
            record.untold = 0;
            record.lastTold = now;
            ++it;
        } else {
            // Erase returns the next entry, so this branch must not advance the iterator itself.
            it = m_addresses.erase(it);
        }
    }
    return lines;
}

std::vector<std::string> CEvictionLog::Flush() {
    std::vector<std::string> lines;
    for (const auto& [address, record] : m_addresses) {
        if (record.untold > 0) lines.push_back(Line(address, record));
    }
    m_addresses.clear();
    return lines;
}

}  // namespace slavekit
