#pragma once
// A libmodbus TCP master on the runtime's Modbus server (127.0.0.1, unit 1),
// addressing registers and inputs as the project does: counted from 1.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include <modbus.h>

namespace velmora::testing {

class CModbusMaster {
public:
    explicit CModbusMaster(int port);
    ~CModbusMaster();
    CModbusMaster(const CModbusMaster&) = delete;
    CModbusMaster& operator=(const CModbusMaster&) = delete;

    // Retries until the server accepts or the limit passes.
    bool Connect(std::chrono::milliseconds limit = std::chrono::seconds(30));

    // None when the request failed.
    std::optional<uint16_t> ReadRegister(int modbusAddr);
    std::optional<std::vector<uint16_t>> ReadRegisters(int modbusAddr, int count);
    // Write Single Register (function 6).
    bool WriteRegister(int modbusAddr, uint16_t value);
    // Write Multiple Registers (function 16).
    bool WriteRegisters(int modbusAddr, const std::vector<uint16_t>& values);

    // Read Discrete Inputs (function 2) of one input; none when the request failed.
    std::optional<bool> ReadInput(int modbusAddr);

    // True once the registers read the values (polled until the limit passes).
    bool WaitForRegister(int modbusAddr, uint16_t value, std::chrono::milliseconds limit = std::chrono::seconds(10));
    bool WaitForRegisters(int modbusAddr, const std::vector<uint16_t>& values,
                          std::chrono::milliseconds limit = std::chrono::seconds(15));
    bool WaitForInput(int modbusAddr, bool value, std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    modbus_t* m_context;
    bool m_connected = false;
};

}  // namespace velmora::testing
