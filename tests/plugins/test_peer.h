#pragma once
// A Modbus server peer as the plug-in tests see it, whatever runs it.
#include <cstdint>
#include <string>

namespace plugin_test {

enum class Table { Coils, DiscreteInputs, InputRegisters, HoldingRegisters };

class ITestPeer {
public:
    virtual ~ITestPeer() = default;
    // "127.0.0.1" for network peers, the pty slave path for serial ones.
    virtual std::string Endpoint() const = 0;
    // The TCP or UDP port; 0 for serial peers.
    virtual int Port() const = 0;
    // A peer that does not answer still reads and drops every request.
    virtual void SetAnswering(bool answering) = 0;
    virtual uint16_t Get(Table table, int address) = 0;
    virtual void Set(Table table, int address, uint16_t value) = 0;
};

}  // namespace plugin_test
