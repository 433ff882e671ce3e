#pragma once
// A libmodbus master for tests, closed and freed on scope exit.
#include <modbus/modbus.h>

#include <cstdint>
#include <string>

namespace slavekit_test {

class ModbusMaster {
public:
    // A Modbus TCP master on 127.0.0.1.
    static ModbusMaster Tcp(uint16_t port, int unitId);
    // A Modbus RTU master on a serial device path.
    static ModbusMaster Rtu(const std::string& path, int unitId);

    ModbusMaster(ModbusMaster&& other) noexcept : m_ctx(other.m_ctx) { other.m_ctx = nullptr; }
    ~ModbusMaster();
    ModbusMaster(const ModbusMaster&) = delete;
    ModbusMaster& operator=(const ModbusMaster&) = delete;

    modbus_t* operator->() const { return m_ctx; }
    modbus_t* get() const { return m_ctx; }
    bool Connected() const { return m_connected; }
    void SetTimeout(int milliseconds);

private:
    ModbusMaster(modbus_t* ctx, int unitId);

    modbus_t* m_ctx;
    bool m_connected = false;
};

}  // namespace slavekit_test
