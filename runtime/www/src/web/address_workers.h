#pragma once
// The connections each client address holds open. Every open connection holds
// a worker for its life, so one address holds at most its share of them; an
// address's record goes once its last connection has closed.
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace velmora::www {

class CAddressWorkers {
public:
    explicit CAddressWorkers(std::size_t perAddress) : m_perAddress(perAddress) {}
    // Counts a new connection of the address; false, and nothing counted, when
    // the address holds its share already.
    bool Open(const std::string& address);
    // Forgets one connection that Open counted.
    void Close(const std::string& address);
    // How many addresses hold connections now.
    std::size_t Addresses() const;

private:
    mutable std::mutex m_lock;
    const std::size_t m_perAddress;
    std::map<std::string, std::size_t> m_open;  // addresses holding connections only
};

}  // namespace velmora::www
