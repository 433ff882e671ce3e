#pragma once
// The connections each client address holds open. Every open connection holds
// a worker for its life, so one address holds at most its share of them; an
// address's record goes once its last connection has closed.
#include <cstddef>
#include <limits>
#include <string>

#include "web/byte_budget.h"

namespace velmora::www {

class CAddressWorkers {
public:
    explicit CAddressWorkers(std::size_t perAddress)
        : m_connections(std::numeric_limits<std::size_t>::max(), perAddress) {}
    // Counts a new connection of the address; false, and nothing counted, when
    // the address holds its share already.
    bool Open(const std::string& address) { return m_connections.Take(address, 1); }
    // Forgets one connection that Open counted.
    void Close(const std::string& address) { m_connections.Give(address, 1); }
    // How many addresses hold connections now.
    std::size_t Addresses() const { return m_connections.Addresses(); }

private:
    CByteBudget m_connections;  // one unit a connection
};

}  // namespace velmora::www
