#pragma once
// Bounds the password checks that run at once (each opens the keyed user
// database and derives a hash): a few at a time in all, and one at a time per
// client address, so that a flood from some addresses cannot starve a login
// from another. Checks take free slots in turn: lower ranks first, each rank
// oldest first. A check waits without using the processor.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace velmora::www {

class CLoginCheckSlots {
public:
    // The longest a check waits for a free slot.
    static constexpr std::chrono::seconds kLongestWait{5};

    explicit CLoginCheckSlots(std::size_t slots);

    // A slot for the address, once no other check of the address runs, a slot
    // is free and no check before it in turn could take one; false when that
    // did not happen in time.
    bool Enter(const std::string& address, int rank = 0);
    void Leave(const std::string& address);
    // The checks waiting for a slot.
    std::size_t WaitingCount();

    // Half the processor threads, at least two.
    static std::size_t DefaultSlots();

private:
    using Turn = std::pair<int, std::uint64_t>;  // (rank, arrival)
    bool MayEnter(const Turn& turn, const std::string& address) const;

    const std::size_t m_slots;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<std::string> m_busy;                // addresses with a check running
    std::map<Turn, std::string> m_waiting;       // checks waiting, in turn, with their addresses
    std::uint64_t m_arrivals = 0;
};

// Holds a slot for its life.
class CLoginCheckSlot {
public:
    CLoginCheckSlot(CLoginCheckSlots& slots, std::string address, int rank)
        : m_slots(slots), m_address(std::move(address)), m_held(slots.Enter(m_address, rank)) {}
    ~CLoginCheckSlot() {
        if (m_held) m_slots.Leave(m_address);
    }
    CLoginCheckSlot(const CLoginCheckSlot&) = delete;
    CLoginCheckSlot& operator=(const CLoginCheckSlot&) = delete;
    explicit operator bool() const { return m_held; }

private:
    CLoginCheckSlots& m_slots;
    const std::string m_address;
    const bool m_held;
};

}  // namespace velmora::www
