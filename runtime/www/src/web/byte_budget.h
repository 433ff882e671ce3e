#pragma once
// Bytes held in memory at once by the requests being served (their bodies, or
// their replies), over all connections and per client address. A request is
// charged as its bytes grow, so a client that announces a large body and sends
// it slowly holds only what it has sent; one address holds at most its share,
// so that it cannot fill the budget alone. The same counts serve the open
// connections of each address, one unit a connection.
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace velmora::www {

class CByteBudget {
public:
    CByteBudget(std::size_t limit, std::size_t perAddressLimit) : m_limit(limit), m_perAddressLimit(perAddressLimit) {}
    // Takes the bytes when they fit beside those taken already, in all and by the address.
    bool Take(const std::string& address, std::size_t bytes);
    void Give(const std::string& address, std::size_t bytes);
    // How many addresses hold bytes now.
    std::size_t Addresses() const;

private:
    mutable std::mutex m_lock;
    const std::size_t m_limit;
    const std::size_t m_perAddressLimit;
    std::size_t m_taken = 0;
    std::map<std::string, std::size_t> m_takenBy;  // addresses holding bytes only
};

// One request's part of the budget, given back when the request is done.
class CByteShare {
public:
    CByteShare(CByteBudget& budget, std::string address) : m_budget(budget), m_address(std::move(address)) {}
    ~CByteShare() { m_budget.Give(m_address, m_bytes); }
    CByteShare(const CByteShare&) = delete;
    CByteShare& operator=(const CByteShare&) = delete;
    // False when the budget or the address's share has no room for the bytes more.
    bool Grow(std::size_t bytes);
    std::size_t Bytes() const { return m_bytes; }

private:
    CByteBudget& m_budget;
    const std::string m_address;
    std::size_t m_bytes = 0;
};

}  // namespace velmora::www
