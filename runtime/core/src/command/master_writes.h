#pragma once
// What Modbus masters sent to a device tag. A device may take a write into its
// memory some time after it acknowledged it, so a read right after the write
// can still show an older value. While the device shows its value from before
// the master's writes, or one of the values sent since but not the last, it is
// taken as catching up: a later write of part of the tag is completed with the
// value sent last. A read of the value sent last, of a value never sent, or no
// good read at all ends the record: a later write is completed from what the
// device shows. The command worker writes, the poll threads read: each call
// takes the record's lock.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace velmora {

// The words a write puts into a tag's registers, in address order; none for
// the registers it does not cover.
using WrittenWords = std::vector<std::optional<uint16_t>>;

class CMasterWrites {
public:
    // The tag's registers after the write, in address order: the written words;
    // where it writes none, the value sent last while the device still follows
    // the values sent, else the device's registers (0 without them).
    std::vector<uint16_t> Complete(const WrittenWords& written, const std::vector<uint16_t>* device) const;
    // Notes the registers sent to the device while it showed `device` (none:
    // its value is not known).
    void Sent(const std::vector<uint16_t>& words, const std::vector<uint16_t>* device);
    // A good read of the device's registers.
    void Shown(const std::vector<uint16_t>& device);
    // The tag has no good value.
    void End();

private:
    // Values kept: the device's from before and the newest sent; a read that
    // shows an older one sent is taken as the device's own.
    static constexpr size_t kMaxFollowed = 16;

    bool FollowsLocked(const std::vector<uint16_t>& device) const;
    // True when nothing is followed, or the device took the value sent last or shows one never sent.
    bool EndedByLocked(const std::vector<uint16_t>& device) const;

    mutable std::mutex m_mutex;

    // The device's registers before the master's writes, then each value sent
    // since, the newest last; empty while nothing is followed.
    std::deque<std::vector<uint16_t>> m_values;
};

}  // namespace velmora
