#pragma once
// Per-request failures (a reply cut short, say) told once a pause per client
// address: the first one at once, the next one after the pause with how many
// the address had since its last line, so that a client that fails on every
// request cannot fill the log.
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora::www {

class CAddressFailures {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Clock = std::function<TimePoint()>;
    static constexpr std::chrono::minutes kReportPause{1};
    // Addresses counted one by one; past them the longest-told record makes room.
    static constexpr std::size_t kMaxAddresses = 1024;

    explicit CAddressFailures(Clock clock = &std::chrono::steady_clock::now) : m_clock(std::move(clock)) {}

    // Counts one failure of the address; the line to log when one is due now.
    std::optional<std::string> Failed(const std::string& address, const std::string& text);
    // The lines of the failures still held back, each address's last text
    // with its count; told once, when the server stops.
    std::vector<std::string> TakeUntold();

private:
    struct Record {
        std::size_t untold = 0;
        TimePoint lastTold;
        std::string lastText;
    };
    void MakeRoom();

    const Clock m_clock;
    std::mutex m_mutex;
    std::unordered_map<std::string, Record> m_addresses;
};

}  // namespace velmora::www
