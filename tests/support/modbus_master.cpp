/*
 * Wraps one libmodbus context in calls a test can make without handling error codes. Connect has
 * to succeed first: until then m_connected is false and reads answer none and writes false without
 * touching the network. The WaitFor calls repeat the plain reads until the values match or the
 * limit passes.
 */
#include "support/modbus_master.h"

#include "support/wait_until.h"

namespace velmora::testing {

CModbusMaster::CModbusMaster(int port) : m_context(modbus_new_tcp("127.0.0.1", port)) {
    if (m_context == nullptr) return;
    modbus_set_slave(m_context, 1);
    // Two seconds and no microseconds, so a silent server makes a request fail instead of blocking
    // the test.
    modbus_set_response_timeout(m_context, 2, 0);
}

CModbusMaster::~CModbusMaster() {
    if (m_context == nullptr) return;
    // Closing applies only after a successful connect, while the context is freed in either case.
    if (m_connected) modbus_close(m_context);
    modbus_free(m_context);
}

bool CModbusMaster::Connect(std::chrono::milliseconds limit) {
    if (m_context == nullptr) return false;
    m_connected = WaitUntil([this] { return modbus_connect(m_context) == 0; }, limit);
    return m_connected;
}

std::optional<uint16_t> CModbusMaster::ReadRegister(int modbusAddr) {
    const auto values = ReadRegisters(modbusAddr, 1);
    // ReadRegisters answers none or exactly the requested count, so front() has a value here.
    if (!values) return std::nullopt;
    return values->front();
}

std::optional<std::vector<uint16_t>> CModbusMaster::ReadRegisters(int modbusAddr, int count) {
    if (!m_connected || count < 1) return std::nullopt;
    std::vector<uint16_t> values(static_cast<size_t>(count));
    // The protocol counts from 0 and modbusAddr from 1: register 1 goes out as address 0.
    if (modbus_read_registers(m_context, modbusAddr - 1, count, values.data()) != count) return std::nullopt;
    return values;
}

std::optional<bool> CModbusMaster::ReadInput(int modbusAddr) {
    uint8_t bit = 0;
    if (!m_connected || modbus_read_input_bits(m_context, modbusAddr - 1, 1, &bit) != 1) return std::nullopt;
    return bit != 0;
}

bool CModbusMaster::WriteRegister(int modbusAddr, uint16_t value) {
    return m_connected && modbus_write_register(m_context, modbusAddr - 1, value) == 1;
}

bool CModbusMaster::WriteRegisters(int modbusAddr, const std::vector<uint16_t>& values) {
    const int count = static_cast<int>(values.size());
    return m_connected && modbus_write_registers(m_context, modbusAddr - 1, count, values.data()) == count;
}

bool CModbusMaster::WaitForRegister(int modbusAddr, uint16_t value, std::chrono::milliseconds limit) {
    return WaitForRegisters(modbusAddr, {value}, limit);
}

bool CModbusMaster::WaitForRegisters(int modbusAddr, const std::vector<uint16_t>& values,
                                     std::chrono::milliseconds limit) {
    const int count = static_cast<int>(values.size());
    // A failed read is an empty optional, which equals no vector, so polling goes on through
    // errors.
    return WaitUntil([&] { return ReadRegisters(modbusAddr, count) == values; }, limit);
}

bool CModbusMaster::WaitForInput(int modbusAddr, bool value, std::chrono::milliseconds limit) {
    return WaitUntil([&] { return ReadInput(modbusAddr) == value; }, limit);
}

}  // namespace velmora::testing
