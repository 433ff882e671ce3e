#pragma once
// A pseudo-terminal pair standing in for a serial line: the driver opens the
// slave by its path, the test's peer talks on the master.
#include <cstddef>
#include <string>

namespace velmora::drivers::testing {

class CPtyPair {
public:
    CPtyPair();
    ~CPtyPair();
    CPtyPair(const CPtyPair&) = delete;
    CPtyPair& operator=(const CPtyPair&) = delete;

    bool IsOpen() const { return m_master >= 0; }
    int Master() const { return m_master; }
    const std::string& SlavePath() const { return m_slavePath; }
    // Bytes written on the master that wait unread on the slave side.
    size_t SlavePending() const;

private:
    int m_master = -1;
    int m_slave = -1;  // kept open so the master never sees a hang-up
    std::string m_slavePath;
};

}  // namespace velmora::drivers::testing
