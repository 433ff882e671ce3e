#pragma once
// A libmodbus TCP master on the runtime's Modbus server, addressing holding
// registers as the project does (counted from 1).
#include <chrono>
#include <functional>
#include <optional>

#include <modbus.h>

namespace velmora::testing {

// Polls the condition every 20 ms until it holds or the limit passes.
bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit);

class CModbusMaster {
public:
    CModbusMaster(int port, int unit = 1);
    ~CModbusMaster();
    CModbusMaster(const CModbusMaster&) = delete;
    CModbusMaster& operator=(const CModbusMaster&) = delete;

    // Tries to connect until the limit passes.
    bool Connect(std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::optional<uint16_t> ReadRegister(int modbusAddr);
    bool WriteRegister(int modbusAddr, uint16_t value);
    // True once the register reads the value.
    bool WaitForRegister(int modbusAddr, uint16_t value, std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    modbus_t* m_context;
    bool m_connected = false;
};

}  // namespace velmora::testing
